#!/usr/bin/env python3
"""Soak under Wine: on/off cycles of F10, F11 and F3 in a seeded random
order, mixed with clicks on the toggles and the radio boxes of both mode
windows, with the practice game running and showing prompts. Every 50th
cycle both mode windows must answer a message within 1 s. Afterwards the
helper's thread count is back to its value before the first toggle, its
private memory within 2 MB of the value after the first 50 cycles, no key
is left down and no picture is left in the private folder. The figures are
printed."""

import argparse
import os
import pathlib
import random
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
from velmora_wine import HELPER_AND_GAME, WineSession, require_dist, wait_until  # noqa: E402

START_TITLE = "qqVelmora舞蹈全P"
EDITION_BUTTONS = {"home": "舞蹈功能家庭版", "cafe": "舞蹈功能网吧版"}
GAME_AT = (480, 424)  # bottom right of the screen, clear of the helper's windows
WATCHED_KEYS = {0x25: "left", 0x26: "up", 0x27: "right", 0x28: "down", 0x20: "space", 0x0D: "enter", 0x74: "F5"}
MEMORY_SLACK = 2 * 1024 * 1024
CHECK_EVERY = 50


def size(control):
    rect = control["rect"]
    return rect[2] - rect[0], rect[3] - rect[1]


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def linux_pid(name: str, prefix: pathlib.Path) -> int:
    """The Linux process running the Windows program `name` in this Wine prefix (other Wine
    sessions may run the same program). Wine's launcher process carries the name too; the program's
    own process is the one with the most threads."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if name.encode() not in (entry / "cmdline").read_bytes():
                continue
            if f"WINEPREFIX={prefix}".encode() not in (entry / "environ").read_bytes().split(b"\0"):
                continue
            found.append((thread_count(int(entry.name)), int(entry.name)))
        except OSError:
            pass
    if not found:
        raise AssertionError(f"no process runs {name} in {prefix}")
    return max(found)[1]


def thread_count(pid: int) -> int:
    return len(os.listdir(f"/proc/{pid}/task"))


def private_bytes(pid: int) -> int:
    """Private (not shared) resident memory of the process, as the kernel counts it."""
    fields = {}
    for line in pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        name, _, value = line.partition(":")
        if value.strip().endswith("kB"):
            fields[name] = int(value.split()[0]) * 1024
    return fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)


class ModeWindow:
    """A mode window's clickable toggles (F10, F11) and radio boxes (自动打P, 手动打P), found by their sizes."""

    def __init__(self, wine: WineSession, hwnd: str):
        self.target = f"hwnd:{hwnd}"
        controls = wine.controls(self.target)
        toggles = sorted((c for c in controls if c["class"] == "Button" and size(c) == (15, 15)),
                         key=lambda c: c["rect"][1])
        radios = sorted((c for c in controls if c["class"] == "Button" and size(c) == (16, 16)),
                        key=lambda c: c["rect"][0])
        if len(toggles) < 2 or len(radios) != 2:
            raise AssertionError(f"{hwnd}: toggles or radio boxes not found in {controls}")
        self.toggles = {"f10": toggles[0]["rect"], "f11": toggles[1]["rect"]}
        self.radios = [radios[0]["rect"], radios[1]["rect"]]


def open_edition(wine: WineSession, edition: str, known: set[str]) -> str:
    start = wine.find_window("title:" + START_TITLE)
    button = next(c for c in wine.controls(f"hwnd:{start.hwnd}") if c["text"] == EDITION_BUTTONS[edition])
    wine.click(*centre(button["rect"]), to=f"hwnd:{start.hwnd}")
    window = wait_until(lambda: next((w for w in wine.find_windows("process:Velmora.exe")
                                      if w.hwnd not in known and w.title != START_TITLE), None), 20,
                        f"the {edition} window")
    return window.hwnd


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--cycles", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME)
    args.work.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            failures.append(what)

    with WineSession(dist=args.dist, work=args.work) as wine:
        def pictures():
            return sorted(p.name for p in wine.prefix.glob("drive_c/**/Velmora/*.bmp"))

        for stale in wine.prefix.glob("drive_c/**/Velmora/*.bmp"):
            stale.unlink()
        scenario = args.work / "soak.scenario"
        scenario.write_text("pause 2000\n" + "ready within 3000\npause 1500\nstart within 3000\npause 1500\n" * 400)
        game = wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                          "--log", wine.windows_path(args.work / "soak-game.log"), "--seconds", "3600",
                          "--at", f"{GAME_AT[0]},{GAME_AT[1]}", stdout=open(args.work / "soak-game.out", "w"))
        wine.find_window("process:GameApp.exe")
        helper = wine.start(args.dist / "Velmora.exe")
        start = wine.find_window("title:" + START_TITLE, timeout=30)
        home_hwnd = open_edition(wine, "home", {start.hwnd})
        # Both mode windows open where the start window is: the home window moves below it, so the
        # café window's button stays free and the two windows never cover each other.
        wine.move_window(f"hwnd:{home_hwnd}", 50, 620)
        wine.answer_ms(f"hwnd:{home_hwnd}", 5000)
        cafe_hwnd = open_edition(wine, "cafe", {start.hwnd, home_hwnd})
        windows = [ModeWindow(wine, home_hwnd), ModeWindow(wine, cafe_hwnd)]
        time.sleep(1)  # the windows' start-up (registration, hotkeys) settles
        pid = linux_pid("Velmora.exe", wine.prefix)
        threads_before = thread_count(pid)
        print(f"helper: {threads_before} threads before the first toggle, seed {args.seed}", flush=True)

        def act(toggle):
            """Switches `toggle` by its hotkey (acting on the café window, opened last) or, for F10 and F11,
            by a click on its button in the café window."""
            if toggle != "f3" and rng.random() < 0.4:
                wine.click(*centre(windows[1].toggles[toggle]), to=windows[1].target)
            else:
                # The input driver presses a key again no sooner than 100 ms after its release.
                wine.send_keys([toggle], hold_ms=rng.choice((15, 40, 80)), gap_ms=5)

        memory_reference = None
        answers = []
        started = time.monotonic()
        for cycle in range(1, args.cycles + 1):
            toggle = rng.choice(("f10", "f11", "f3"))
            act(toggle)
            if rng.random() < 0.5:
                window = rng.choice(windows)
                wine.click(*centre(rng.choice(window.radios)), to=window.target)
            if rng.random() < 0.3:  # the home window's own toggle, on and off again
                home_toggle = rng.choice(("f10", "f11"))
                wine.click(*centre(windows[0].toggles[home_toggle]), to=windows[0].target)
                time.sleep(rng.uniform(0, 0.1))
                wine.click(*centre(windows[0].toggles[home_toggle]), to=windows[0].target)
            time.sleep(rng.uniform(0, 0.15))
            act(toggle)
            if cycle % CHECK_EVERY == 0:
                slowest = max(wine.answer_ms(w.target, 1000) for w in windows)
                answers.append(slowest)
                # Each cycle switched its toggles on and off again: once the last switch-off is
                # through, no picture is left.
                try:
                    wait_until(lambda: not pictures(), 10, "the pictures of the last cycles to go")
                except TimeoutError:
                    check(False, f"cycle {cycle}: a toggle left on (pictures {pictures()})")
                memory = private_bytes(pid)
                if memory_reference is None:
                    memory_reference = memory
                print(f"cycle {cycle}: mode windows answered within {slowest} ms, "
                      f"{thread_count(pid)} threads, private memory {memory / 1048576:.2f} MB", flush=True)
        elapsed = time.monotonic() - started

        # Every cycle switched its toggle twice; a press left unseen would show as a toggle left on.
        try:
            wait_until(lambda: thread_count(pid) <= threads_before and not pictures(), 20,
                       "the workers to end and the pictures to go")
        except TimeoutError:
            pass
        threads_after = thread_count(pid)
        memory_after = private_bytes(pid)
        keys_down = wine.keys_down(WATCHED_KEYS)
        left = pictures()
        print(f"soak figures: {args.cycles} cycles in {elapsed:.0f} s, seed {args.seed}")
        print(f"  threads: {threads_before} before the first toggle, {threads_after} after")
        if memory_reference is not None:
            print(f"  private memory: {memory_reference / 1048576:.2f} MB after {CHECK_EVERY} cycles, "
                  f"{memory_after / 1048576:.2f} MB after {args.cycles} "
                  f"({(memory_after - memory_reference) / 1024:+.0f} KB)")
        print(f"  keys down: {[WATCHED_KEYS[k] for k in keys_down]}; pictures left: {left}")
        print(f"  slowest answer of the mode windows at each check: {answers} ms")
        check(threads_after == threads_before, f"thread count back to {threads_before} (now {threads_after})")
        if memory_reference is not None:
            check(abs(memory_after - memory_reference) <= MEMORY_SLACK,
                  "private memory within 2 MB of its value after the first 50 cycles")
        check(not keys_down, "no key left down")
        check(not left, "no picture left in the private folder")
        check(len(answers) == args.cycles // CHECK_EVERY, "the mode windows answered at every check")
        wine.stop(helper, "process:Velmora.exe")
        game.kill()
    print("FAILED: " + "; ".join(failures) if failures else "soak passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
