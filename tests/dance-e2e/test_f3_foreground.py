#!/usr/bin/env python3
"""F3 as a new user meets it, with the helper's window in front: (1) after a
click in the mode window, F3 on while the practice game shows no prompt
brings the game to the foreground within 2 s; (2) with the mode window moved
over the place of the game's ready caption, F3 on answers the caption within
3 s, because the game is brought forward once the user leaves the helper
alone and the caption is then on the screen."""

import argparse
import pathlib
import sys
import time

from dance_session import DanceSession
from velmora_wine import HELPER_AND_GAME, WineSession, require_dist, wait_until

READY_PLACE = (20, 60, 120, 100)  # the ready caption's search rectangle in the game window


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok   " + what)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def covers(outer, area):
    return outer[0] <= area[0] and outer[1] <= area[1] and outer[2] >= area[2] and outer[3] >= area[3]


def click_in_mode_window(wine, mode):
    """A click on the mode window's background, as a user clicking into it; it is then the foreground."""
    wine.focus(f"hwnd:{mode.hwnd}")  # the game may lie over it
    outer = wine.find_windows(f"hwnd:{mode.hwnd}")[0].outer
    wine.click(outer[0] + 12, outer[3] - 12)
    wait_until(lambda: (wine.foreground() or mode).hwnd == mode.hwnd and wine.foreground() is not None, 10,
               "the mode window in front after the click")


def game_in_front_after_f3(wine, dance, mode, limit):
    """Part 1: the time from F3 on to the game being the foreground window."""
    click_in_mode_window(wine, mode)
    game = wine.find_window("process:GameApp.exe")
    pressed = time.monotonic()
    wine.send_keys(["f3"], hold_ms=80)  # polled system-wide: the mode window keeps the keyboard
    wait_until(lambda: (wine.foreground() or mode).hwnd == game.hwnd, limit,
               f"the game in the foreground within {limit:.0f} s of F3 on")
    print(f"ok   the game came to the foreground {time.monotonic() - pressed:.2f} s after F3 on")
    wine.send_keys(["f3"], hold_ms=80)
    wait_until(lambda: not dance.picture_files(), 15, "F3 off: the lobby pictures removed")


def ready_answered_under_the_mode_window(wine, dance, mode, log, limit, work):
    """Part 2: the mode window over the ready caption's place; the time from F3 on to the F5."""
    game = wine.find_window("process:GameApp.exe")
    place = tuple(v + game.outer[i % 2] for i, v in enumerate(READY_PLACE))
    wine.move_window(f"hwnd:{mode.hwnd}", place[0] - 30, place[1] - 30)
    click_in_mode_window(wine, mode)
    outer = wine.find_windows(f"hwnd:{mode.hwnd}")[0].outer
    check(covers(outer, place), f"the mode window {outer} lies over the ready caption's place {place}")
    shown = log.wait_for(lambda e: e.is_("prompt", "show") and e.fields.get("kind") == "ready", 30,
                         "the ready caption shown")
    # The caption is on the game's stage but the mode window lies over it on the screen.
    wine.capture(place, work / "ready_place_covered.bmp")
    pressed = time.monotonic()
    wine.send_keys(["f3"], hold_ms=80)
    answered = log.wait_for(lambda e: e.is_("prompt", "answered") and e.fields.get("kind") == "ready",
                            limit, f"the covered ready caption answered within {limit:.0f} s of F3 on")
    print(f"ok   the covered ready caption (shown at {shown.ms:.0f} ms) answered {time.monotonic() - pressed:.2f} s "
          f"after F3 on (game log {answered.ms:.0f} ms)")
    front = wine.foreground()
    check(front is not None and front.hwnd == game.hwnd, "the game is the foreground window afterwards")
    wine.screenshot(work / "f3_ready_under_mode_window.png")
    wine.send_keys(["f3"], hold_ms=80)
    wait_until(lambda: not dance.picture_files(), 15, "F3 off: the lobby pictures removed")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME)
    args.work.mkdir(parents=True, exist_ok=True)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home") as dance:
        # No prompt for the first part; the ready caption comes for the second.
        log = dance.start_game("pause 60000\n", "no-prompt", seconds=90)
        mode = dance.start_helper()
        game_in_front_after_f3(wine, dance, mode, 2.0)
        log = dance.start_game("pause 3000\nready within 60000\npause 2000\n", "ready-covered", seconds=90)
        ready_answered_under_the_mode_window(wine, dance, mode, log, 3.0, args.work)
    print("F3 with the helper in front: the game comes back and the covered caption is answered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
