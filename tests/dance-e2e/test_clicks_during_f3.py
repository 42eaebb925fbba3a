#!/usr/bin/env python3
"""The helper's own window stays usable while F3 answers the lobby prompts:
with the practice game running and F3 on, clicks on the mode window's F10
toggle, a radio box and finally its close button all act, and the ready
prompts the game keeps showing meanwhile are still answered with F5."""

import pathlib
import sys
import time

from dance_session import DanceSession, test_arguments
from velmora_wine import WineSession, wait_until

ARROW_PICTURES = ["1.bmp", "2.bmp", "3.bmp", "4.bmp"]
LOBBY_PICTURES = ["5.bmp", "6.bmp", "8.bmp"]


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok   " + what)


def size(control):
    rect = control["rect"]
    return rect[2] - rect[0], rect[3] - rect[1]


def centre(control):
    rect = control["rect"]
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def main():
    args = test_arguments(__doc__)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home") as dance:
        # Ready prompts one after another for the whole test, each waiting long for its F5, with
        # 5 s between them: after its 1 s pause the loop searches without rest until the next one.
        log = dance.start_game("pause 3000\n" + "ready within 60000\npause 5000\n" * 20, "clicks", seconds=150)
        mode = dance.start_helper()
        target = f"hwnd:{mode.hwnd}"
        controls = wine.controls(target)
        toggles = sorted((c for c in controls if c["class"] == "Button" and size(c) == (15, 15)),
                         key=lambda c: (c["rect"][1], c["rect"][0]))
        f10_toggle = toggles[0]  # the highest of the three toggles
        close_button = next(c for c in controls if c["class"] == "Button" and size(c) == (32, 24))

        def answered():
            return len(log.find(lambda e: e.is_("prompt", "answered") and e.fields.get("kind") == "ready"))

        def next_prompt_answered(what):
            seen = answered()
            wait_until(lambda: answered() > seen, 20, f"a ready prompt answered with F5 {what}")
            # Past the loop's 1 s pause after F5: the next click lands while it keeps searching.
            time.sleep(1.5)

        def pictures():
            return [p.name for p in dance.picture_files()]

        dance.hotkey("f3")
        wait_until(lambda: pictures() == LOBBY_PICTURES, 15, "F3 on: the lobby pictures")
        next_prompt_answered("after F3 went on")

        wine.click(*centre(f10_toggle))
        wait_until(lambda: pictures() == sorted(ARROW_PICTURES + LOBBY_PICTURES), 15,
                   "the click on the F10 toggle switching arrow play on")
        print("ok   a click on the F10 toggle acts while F3 runs")
        next_prompt_answered("after the toggle click")

        # The radio box: 手动打P's picture changes when the click selects it.
        label = next(c for c in wine.controls(target) if c.get("text") == "手动打P")
        radio = next(c for c in wine.controls(target) if c["class"] == "Button" and
                     c["rect"][2] == label["rect"][0] and c["rect"][1] == label["rect"][1])
        before = wine.capture(radio["rect"], args.work / "radio_before.bmp").rows
        wine.click(*centre(radio))
        wait_until(lambda: wine.capture(radio["rect"], args.work / "radio_after.bmp").rows != before, 15,
                   "the click on 手动打P selecting it")
        print("ok   a click on a radio box acts while F3 runs")
        next_prompt_answered("after the radio click")

        wine.click(*centre(close_button))
        wait_until(lambda: not [w for w in wine.find_windows("process:Velmora.exe") if w.hwnd == mode.hwnd], 15,
                   "the click on the close button closing the mode window")
        print("ok   a click on the close button acts while F3 runs")
        next_prompt_answered("after the window closed (its F3 workers still run)")

        missed = log.find(lambda e: e.is_("prompt", "missed"))
        check(not missed, f"no ready prompt went unanswered ({len(missed)} missed)")
        print(f"measured: {answered()} ready prompts answered with F5 during the clicks")
        wine.screenshot(args.work / "clicks_during_f3.png")
    print("clicks during F3: toggle, radio box and close button acted; ready prompts answered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
