#!/usr/bin/env python3
"""Overlapping windows as a user meets them. The practice game lies where the
desktop has no room for the home mode window beside it (so the helper leaves
its window where it is), over the lower right part of that window, which the
test has moved there, covering both beat radio boxes (the window's start-up
brings the game forward). A click on the part of the mode
window still in sight brings it forward: the screen then shows the radio box
手动打P where the game was, and a second click there selects it. F3 then
brings the game forward again: the game's picture is back over the radio
boxes, and a click where 自动打P lies reaches the game (its log shows the
click at that place), while the helper's choice stays 手动打P.

This is what Windows does, and what Wine does in its virtual desktop; on the
bare X server without a window manager (VELMORA_WINE_DESKTOP=none) no window
brought forward is raised, and the checks of what lies in front fail."""

import sys
import time

from dance_session import DanceSession, centre, test_arguments
from velmora_wine import WineSession, wait_until

# On the 1280 x 1024 desktop the 800 x 600 game at (220, 200) leaves 220 and
# 260 pixels beside it and 200 and 224 above and below: no room for the
# 330 x 258 mode window anywhere, which the helper then leaves where it is.
# Moved to (200, 150), the window has both radio boxes in the game's client
# area and its top-left corner in sight.
GAME_OVER_MODE_WINDOW = (220, 200)
MODE_WINDOW_UNDER_GAME = (200, 150)

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def waited(condition, timeout, what):
    """A bounded wait counted as one check; the test goes on either way."""
    try:
        wait_until(condition, timeout, what)
        check(True, what)
    except TimeoutError as error:
        check(False, str(error))


def inside(point, area):
    return area[0] <= point[0] < area[2] and area[1] <= point[1] < area[3]


def main():
    args = test_arguments(__doc__)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home") as dance:
        log = dance.start_game("pause 90000\n", "stacking", seconds=120, at=GAME_OVER_MODE_WINDOW)
        mode = dance.start_helper()
        game = wine.find_window("process:GameApp.exe")
        target = f"hwnd:{mode.hwnd}"
        wine.move_window(target, *MODE_WINDOW_UNDER_GAME)
        mode = wait_until(lambda: next((w for w in wine.find_windows(target)
                                        if w.outer[:2] == MODE_WINDOW_UNDER_GAME), None), 10,
                          f"the mode window moved to {MODE_WINDOW_UNDER_GAME}")

        def radio(text):
            label = dance.control(target, text)
            return next(c for c in wine.controls(target) if c["class"] == "Button"
                        and c["rect"][2] == label["rect"][0] and c["rect"][1] == label["rect"][1])

        def checked(box):
            return next(c for c in wine.controls(target) if c["hwnd"] == box["hwnd"]).get("checked") == "1"

        def in_front(window):
            return lambda: getattr(wine.foreground(), "hwnd", None) == window.hwnd

        manual, automatic = radio("手动打P"), radio("自动打P")
        in_sight = (mode.outer[0] + 10, mode.outer[1] + 30)
        for name, box in (("手动打P", manual), ("自动打P", automatic)):
            if not inside(centre(box["rect"]), game.client):
                raise AssertionError(f"the game at {game.outer} does not cover the radio box {name} at {box['rect']}")
        if inside(in_sight, game.outer) or not inside(in_sight, mode.outer):
            raise AssertionError(f"the point {in_sight} is not a part of the mode window {mode.outer} "
                                 f"beside the game {game.outer}")

        waited(in_front(game), 20, "the game in front after the mode window's start-up")
        # What the screen shows there once the game's raise has been drawn: two captures alike.
        covered = None

        def settled():
            nonlocal covered
            before, covered = covered, wine.capture(manual["rect"], args.work / "covered.bmp").rows
            time.sleep(0.2)
            return before == covered
        waited(settled, 5, "the screen settled with the game in front")
        wine.screenshot(args.work / "1-game-over-mode-window.png")

        wine.click(*in_sight)
        waited(in_front(mode), 10, "the mode window in front after a click on its part in sight")
        # Raised at once, drawn when its thread next paints.
        def shown():
            return wine.capture(manual["rect"], args.work / "shown.bmp").rows
        waited(lambda: shown() != covered, 5, "the mode window drawn over the place the game covered")
        wine.click(*centre(manual["rect"]))
        waited(lambda: checked(manual), 10, "a click on 手动打P, where the game lay, selecting it")
        wine.screenshot(args.work / "2-mode-window-in-front.png")

        wine.send_keys(["f3"], hold_ms=80)  # polled system-wide, the mode window keeping the keyboard
        waited(in_front(game), 10, "F3 bringing the game forward")
        waited(lambda: wine.capture(manual["rect"], args.work / "again.bmp").rows == covered, 5,
               "the game drawn over the radio boxes again, as before")
        x, y = centre(automatic["rect"])
        clicked = f"mouse down x={x - game.outer[0]} y={y - game.outer[1]}"
        wine.click(x, y)
        waited(lambda: log.find(lambda e: e.line.endswith(clicked)), 10,
               f"a click on the game where 自动打P lies reaching the game ({clicked})")
        check(checked(manual) and not checked(automatic), "the helper's choice still 手动打P")
        wine.screenshot(args.work / "3-game-over-helper.png")

        dance.hotkey("f3")
        wait_until(lambda: not dance.picture_files(), 15, "F3 off: the lobby pictures removed")
    print("FAILED: " + "; ".join(failures) if failures else
          "stacking: the mode window came forward and took the click; the game came back and took it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
