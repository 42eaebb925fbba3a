#!/usr/bin/env python3
"""End to end under Wine: one copy of the helper at a time. Velmora.exe started
while a copy runs and another program's window is in front: the second start
ends at once with exit code 0, the first copy's start window comes to the
front, and every helper window still belongs to the one first process. With
the first copy's home window open and minimised, a further start restores it
and brings it to the front. A copy started to take over (as the restart as
administrator starts it) waits while the first copy runs, without a window,
and runs once the first has ended."""
import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import e2e_setup  # noqa: E402
from e2e_setup import check  # noqa: E402
from velmora_wine import PROGRAM_FILES, WineSession, wait_until  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "ui-e2e"))
from test_mode_windows import HOME, ModeWindows  # noqa: E402

TITLE = "qqVelmora舞蹈全P"


def main():
    args = e2e_setup.arguments("Velmora.exe", "krnln.fnr", "dm.dll", "GameApp.exe")
    folder = args.work / "app"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in PROGRAM_FILES:
        shutil.copy(args.dist / name, folder / name)
    trace = folder / "trace.txt"

    with WineSession(dist=args.dist, work=args.work) as wine:
        wine.env["VELMORA_TRACE"] = wine.windows_path(trace)
        first = wine.start(folder / "Velmora.exe")
        start = wine.find_window("title:" + TITLE, timeout=30)
        game = wine.start(args.dist / "GameApp.exe", "--at", "420,40", "--seconds", "300")
        game_window = wine.find_window("process:GameApp.exe")

        def in_front(window):
            front = wine.foreground()
            return front is not None and front.hwnd == window.hwnd

        def started_again(expected_front, what):
            wait_until(lambda: in_front(game_window), 10, f"the game in front before {what}")
            second = wine.start(folder / "Velmora.exe")
            code = second.wait(30)
            check(code == 0, f"{what}: the second start's exit code {code}")
            check(first.returncode is None, f"{what}: the first copy ended")
            wait_until(lambda: in_front(expected_front), 10, f"{what}: the first copy's window in front")
            pids = {w.pid for w in wine.find_windows("process:Velmora.exe")}
            check(pids == {start.pid}, f"{what}: helper windows of processes {pids}, expected {start.pid} only")

        started_again(start, "the start window")
        wine.screenshot(args.work / "start_window_in_front.png")

        modes = ModeWindows(wine, args.work, folder)
        home = modes.open(HOME)
        modes.minimise(home, modes.controls_by_name(home, HOME))
        wine.focus("process:GameApp.exe")
        started_again(home, "the minimised home window")
        restored = wine.find_windows("hwnd:" + home.hwnd)
        check(restored and restored[0].outer[0] > -30000, f"the home window restored: {restored}")
        wine.screenshot(args.work / "home_window_in_front.png")
        check("one copy: another copy runs" in trace.read_text(errors="replace"), "the trace names the second start")

        # The restart as administrator: the new copy, started to take over, waits while the first runs
        # and runs once the first has ended.
        def image_starts():
            return trace.read_text(errors="replace").splitlines().count("image started")

        before = image_starts()
        taker = wine.start(folder / "Velmora.exe", "/take-over")
        wait_until(lambda: image_starts() > before, 30, "the copy taking over started")
        check(taker.returncode is None, "the copy taking over ended while the first ran")
        pids = {w.pid for w in wine.find_windows("process:Velmora.exe")}
        check(pids == {start.pid}, f"windows of processes {pids} while the first copy runs")
        wine.close_window("hwnd:" + start.hwnd)
        check(first.wait(30) == 0, "the first copy did not end cleanly")
        taken = wine.find_window("title:" + TITLE, timeout=30)
        check(taken.pid != start.pid and taker.returncode is None, "the copy taking over shows its start window")
        check("one copy: taken over" in trace.read_text(errors="replace"), "the trace names the take-over")
        for browser in wine.find_windows("process:iexplore.exe"):
            wine.close_window("hwnd:" + browser.hwnd)
        wine.close_window("hwnd:" + taken.hwnd)
        check(taker.wait(30) == 0, "the copy that took over did not end cleanly")
        wine.stop(game, "process:GameApp.exe")
    print("one copy: a second start brings the first copy's window forward and ends; a copy started to take over "
          "waits for the first copy's end, then runs")


if __name__ == "__main__":
    main()
