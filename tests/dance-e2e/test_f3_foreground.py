#!/usr/bin/env python3
"""F3 as a new user meets it, with the helper's window in front: after a click
in the mode window, F3 on (the mode window keeping the keyboard) while the
practice game shows no prompt brings the game to the foreground within 2 s.

A mode window lying over a prompt's place is shown on the simulated system
(tests/dance/auto_start_test.cpp); how the windows stack when the game comes
forward is test_stacking.py's."""

import pathlib
import sys
import time

from dance_session import DanceSession, test_arguments
from velmora_wine import WineSession, wait_until


def click_in_mode_window(wine, mode):
    """A click on the mode window's background, as a user clicking into it; it is then the foreground."""
    outer = wine.find_windows(f"hwnd:{mode.hwnd}")[0].outer
    wine.click(outer[0] + 12, outer[3] - 12)
    wait_until(lambda: (wine.foreground() or mode).hwnd == mode.hwnd and wine.foreground() is not None, 10,
               "the mode window in front after the click")


def game_in_front_after_f3(wine, dance, mode, limit):
    """The game is the foreground window within `limit` seconds of F3 on."""
    game = wine.find_window("process:GameApp.exe")
    # The mode window's start-up brings the game forward last: click after it.
    wait_until(lambda: (wine.foreground() or mode).hwnd == game.hwnd, 20, "the game brought forward at start-up")
    click_in_mode_window(wine, mode)
    pressed = time.monotonic()
    wine.send_keys(["f3"], hold_ms=80)  # polled system-wide: the mode window keeps the keyboard
    wait_until(lambda: (wine.foreground() or mode).hwnd == game.hwnd, limit,
               f"the game in the foreground within {limit:.0f} s of F3 on")
    print(f"ok   the game came to the foreground {time.monotonic() - pressed:.2f} s after F3 on")
    for _ in range(5):
        front = wine.foreground()
        if front is None or front.hwnd != game.hwnd:
            raise AssertionError(f"the game left the foreground: {front}")
    dance.hotkey("f3")
    wait_until(lambda: not dance.picture_files(), 15, "F3 off: the lobby pictures removed")


def main():
    args = test_arguments(__doc__)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home") as dance:
        dance.start_game("pause 60000\n", "no-prompt", seconds=90)
        mode = dance.start_helper()
        game_in_front_after_f3(wine, dance, mode, 2.0)
    print("F3 with the helper in front: the game comes back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
