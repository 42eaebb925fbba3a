"""A scripted player for the practice game: it reads what the stage shows from
the game's log (not from the screen) and answers with keys sent from inside
Wine. It tests the game and the harness, not the helper.

A policy decides the answer to each event: a list of key names, or None to
let the event pass. `answer_everything` plays perfectly.
"""

from __future__ import annotations

import dataclasses
import time
from typing import Callable

from game_log import Event, GameLog
from velmora_wine import HarnessError, WineSession

KEY_NAMES = {0x0D: "return", 0x20: "space", 0x25: "left", 0x26: "up", 0x27: "right", 0x28: "down", 0x74: "f5",
             0x79: "f10"}
KEY_CODES = {name: code for code, name in KEY_NAMES.items()}

Policy = Callable[[Event], "list[str] | None"]


def answer_everything(event: Event) -> list[str] | None:
    if event.is_("row", "show"):
        return [KEY_NAMES[int(k, 16)] for k in event.fields["keys"].split(",")]
    if event.is_("beat", "open"):
        return ["space"]
    if event.is_("prompt", "show"):
        return [KEY_NAMES[event.int("key")]]
    return None


@dataclasses.dataclass
class Sent:
    keys: list[str]
    answering: Event


class ScriptedPlayer:
    def __init__(self, wine: WineSession, log: GameLog, policy: Policy = answer_everything,
                 target: str = "process:GameApp.exe", gap_ms: int = 40):
        self.wine, self.log, self.policy, self.target, self.gap_ms = wine, log, policy, target, gap_ms
        self.sent: list[Sent] = []

    def play(self, game_running: Callable[[], bool], timeout: float) -> list[Sent]:
        """Answers events until the game ends (or `timeout` seconds pass)."""
        deadline = time.monotonic() + timeout
        self.wine.focus(self.target)  # starts the input driver before the first answer is due
        while game_running():
            if time.monotonic() >= deadline:
                raise TimeoutError(f"the game still runs after {timeout:.0f} s")
            for event in self.log.new_events():
                keys = self.policy(event)
                if not keys:
                    continue
                try:
                    self.wine.send_keys(keys, to=self.target, gap_ms=self.gap_ms)
                except HarnessError:
                    if game_running():
                        raise
                    return self.sent  # the game ended while the answer went out
                self.sent.append(Sent(keys, event))
            time.sleep(0.02)
        return self.sent
