"""The helper and the practice game together under Wine: starts both, opens a
mode window through the start window's edition button, presses the hotkeys
through the input driver and reads back the game's log, the helper's worker
threads and its private picture folder.

    with DanceSession(wine, work, "home") as dance:
        log = dance.start_game(scenario_text, seed=7)
        dance.hotkey("f10")

With `temp` (a Linux folder) the helper runs with TEMP and TMP naming it,
so its private picture folder lies there. With `helper_dist` the helper is
the one of that dist folder (another build), the game and the test tools
those of the session's.
"""

from __future__ import annotations

import argparse
import pathlib
import sys
from typing import Callable

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))

from game_log import GameLog  # noqa: E402
from velmora_wine import HELPER_AND_GAME, HarnessError, WineSession, parse_fields, require_dist, wait_until  # noqa: E402

EDITION_BUTTONS = {"home": "舞蹈功能家庭版", "cafe": "舞蹈功能网吧版"}
GAME_AT = (480, 424)  # bottom right of the 1280 x 1024 screen, clear of the helper's windows
ARROWS = {0x25: "left", 0x26: "up", 0x27: "right", 0x28: "down"}


def test_arguments(description: str, more: Callable[[argparse.ArgumentParser], None] | None = None):
    """A dance test's --dist and --work (and the options `more` adds): the helper, the game and the
    test tools checked in the dist folder, the work folder made."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--dist", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    if more:
        more(parser)
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME)
    args.work.mkdir(parents=True, exist_ok=True)
    return args


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class DanceSession:
    def __init__(self, wine: WineSession, work: pathlib.Path, edition: str, temp: pathlib.Path | None = None,
                 helper_dist: pathlib.Path | None = None):
        self.wine, self.work, self.edition, self.temp = wine, work, edition, temp
        self.helper_dist = helper_dist or wine.dist
        self.helper = None
        self.game = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for program, target in ((self.game, "process:GameApp.exe"), (self.helper, "process:Velmora.exe")):
            if program is not None and program.returncode is None:
                self.wine.stop(program, target)

    # The game -----------------------------------------------------------

    def start_game(self, scenario: str, name: str, seed: int = 7, seconds: int = 120,
                   at: tuple[int, int] = GAME_AT) -> GameLog:
        if self.game is not None and self.game.returncode is None:
            self.wine.stop(self.game, "process:GameApp.exe")
        scenario_path = self.work / f"{name}.scenario"
        scenario_path.write_text(scenario)
        log_path = self.work / f"{name}.log"
        log_path.unlink(missing_ok=True)
        self.game = self.wine.start(self.wine.dist / "GameApp.exe", "--scenario", self.wine.windows_path(scenario_path),
                                    "--log", self.wine.windows_path(log_path), "--seed", str(seed),
                                    "--seconds", str(seconds), "--at", f"{at[0]},{at[1]}",
                                    stdout=open(self.work / f"{name}.out", "w"))
        log = GameLog(log_path)
        log.wait_ready()
        return log

    def game_summary(self, log: GameLog, timeout: float = 180) -> dict:
        self.game.wait(timeout)
        return log.summary()

    # The helper -----------------------------------------------------------

    def start_helper(self):
        # Pictures a killed earlier run could not delete.
        for stale in self.picture_files():
            stale.unlink()
        exe = self.helper_dist / "Velmora.exe"
        if self.temp is None:
            self.helper = self.wine.start(exe)
        else:
            # Wine takes TEMP and TMP from the registry for a program started
            # from Linux; a program started by cmd inherits cmd's.
            folder = self.wine.windows_path(self.temp)
            self.helper = self.wine.start("cmd", "/c", f"set TEMP={folder}&& set TMP={folder}&& "
                                                       f"{self.wine.windows_path(exe)}")
        start = self.start_window = self.wine.find_window("process:Velmora.exe", timeout=30)
        button = self.control(f"hwnd:{start.hwnd}", EDITION_BUTTONS[self.edition])
        self.wine.click(*centre(button["rect"]))
        self.mode = wait_until(lambda: next((w for w in self.wine.find_windows("process:Velmora.exe")
                                             if w.hwnd != start.hwnd), None), 20, "the mode window")
        return self.mode

    def end_helper(self, timeout: float = 30) -> int:
        """Closes the start window, which ends the program; returns its exit code."""
        self.wine.close_window(f"hwnd:{self.start_window.hwnd}")
        return self.helper.wait(timeout)

    def control(self, target: str, text: str) -> dict:
        return wait_until(lambda: next((c for c in self.wine.controls(target) if c.get("text") == text), None),
                          20, f"the control {text!r}")

    def choose_beat(self, automatic: bool):
        # The mode window comes to the front first: the game may lie over it.
        self.wine.focus(f"hwnd:{self.mode.hwnd}")
        # The caption is a label of its own; the radio box is the small
        # button directly left of it.
        label = self.control(f"hwnd:{self.mode.hwnd}", "自动打P" if automatic else "手动打P")
        left, top = label["rect"][0], label["rect"][1]
        radio = wait_until(lambda: next((c for c in self.wine.controls(f"hwnd:{self.mode.hwnd}")
                                         if c["class"] == "Button" and c["rect"][2] == left
                                         and c["rect"][1] == top), None), 20, "the radio box")
        self.wine.click(*centre(radio["rect"]))
        # A click is queued input: wait until the window has taken it, or the
        # next step (bringing the game forward) could put the game under it.
        try:
            wait_until(lambda: next(c for c in self.wine.controls(f"hwnd:{self.mode.hwnd}")
                                    if c["hwnd"] == radio["hwnd"]).get("checked") == "1", 20,
                       f"the click selecting {label['text']}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}; in front: {self.wine.foreground()}") from None

    def hotkey(self, key: str):
        # As a player does: the game has the keyboard, the hotkeys act from
        # there. They are polled: hold the key long enough for a 10 ms poll.
        if self.game is not None and self.game.returncode is None:
            self.wine.focus("process:GameApp.exe")
        self.wine.send_keys([key], hold_ms=80)

    def worker_threads(self) -> int:
        """Threads of the helper's process, counted from inside Wine."""
        line = self.wine.inspect("threads", "process:Velmora.exe")[0]
        return int(parse_fields(line)["count"])

    def picture_files(self) -> list[pathlib.Path]:
        root = self.temp if self.temp is not None else self.wine.prefix / "drive_c"
        return sorted(p for p in root.glob("**/Velmora/*.bmp"))


def key_downs(log: GameLog) -> list:
    return [e for e in log.events() if e.is_("key", "down")]
