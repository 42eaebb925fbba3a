"""Reading the practice game's log: one event a line, "<ms> <event words> key=value ...".

    log = GameLog(path)
    row = log.wait_for(lambda e: e.is_("row", "show"), timeout=10, what="a row")
    print(row.fields["keys"], log.summary()["rows"]["right"])
"""

from __future__ import annotations

import dataclasses
import pathlib
import re
import time
from typing import Callable

from velmora_wine import parse_fields, wait_until


@dataclasses.dataclass
class Event:
    ms: float
    words: list[str]         # the leading words before the first key=value, e.g. ["row", "show"]
    fields: dict[str, str]
    line: str

    def is_(self, *words: str) -> bool:
        return self.words[:len(words)] == list(words)

    def int(self, name: str) -> int:
        return int(self.fields[name], 0)


def parse_event(line: str) -> Event | None:
    parts = line.split(" ")
    try:
        ms = float(parts[0])
    except ValueError:
        return None
    words = []
    for word in parts[1:]:
        if "=" in word or word == "|":
            break
        words.append(word)
    return Event(ms, words, parse_fields(line), line)


def parse_summary(line: str) -> dict[str, dict[str, float]]:
    """"summary rows right=1 wrong=0 ... | beats hit=2 ..." -> {"rows": {"right": 1, ...}, ...}."""
    text = line[line.index("summary") + len("summary"):]
    out: dict[str, dict[str, float]] = {}
    for part in text.split("|"):
        words = part.split()
        if not words:
            continue
        group = {}
        for word in words[1:]:
            if "=" in word:
                name, value = word.split("=", 1)
                group[name] = float("nan") if value == "-" else float(value)
        out[words[0]] = group
    return out


class GameLog:
    def __init__(self, path: pathlib.Path):
        self.path = pathlib.Path(path)
        self._seen = 0  # events already handed out by new_events()

    def events(self) -> list[Event]:
        """Every complete line written so far, as events."""
        try:
            text = self.path.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return []
        lines = text.split("\n")[:-1]  # the last piece is an unfinished line or empty
        return [e for e in (parse_event(line) for line in lines) if e is not None]

    def new_events(self) -> list[Event]:
        events = self.events()
        fresh = events[self._seen:]
        self._seen = len(events)
        return fresh

    def find(self, predicate: Callable[[Event], bool]) -> list[Event]:
        return [e for e in self.events() if predicate(e)]

    def wait_for(self, predicate: Callable[[Event], bool], timeout: float, what: str) -> Event:
        return wait_until(lambda: next((e for e in self.events() if predicate(e)), None), timeout, what)

    def wait_ready(self, timeout: float = 20) -> Event:
        """The game's window shown and brought forward by the game itself. Its activation comes in two
        steps (as the window shows, then its own request), the second one late in a slow or emulated
        game: a click on another window before it can lose its activation while the button is down."""
        return self.wait_for(lambda e: e.is_("ready"), timeout, "the game's window shown and brought forward")

    def keys(self) -> list[Event]:
        return self.find(lambda e: e.is_("key"))

    def summary(self) -> dict[str, dict[str, float]] | None:
        found = self.find(lambda e: e.is_("summary"))
        return parse_summary(found[-1].line) if found else None
