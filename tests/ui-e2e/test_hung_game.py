#!/usr/bin/env python3
"""End to end under Wine: a game that stops answering holds nothing of the helper.

The practice game's window thread stops handling messages for 10 s ("hang 10000" in its
scenario). During that hang F11 is pressed, then F10: each takes effect in the helper at once
(F11 on, then F10 on and F11 off, as BM_GETCHECK from another process reads them), and once the
game answers again the rows it then shows are played. During a second hang the home window
answers a click on its "手动打P" box within 1 s, F11 is switched on again, and the helper, closed
through its start window, ends while the game still hangs: its own end steps (stopping the workers under the toggle lock,
the last settings save; from the runtime's trace) take at most 2 s, and in a Wine virtual desktop
the whole end, from the close to the process gone, does too. On the bare X server Wine waits up
to 2 s for a window manager to withdraw each framed or popup window it hides, and none is there
to do it: the wall time is printed there, beside the same end with no game measured first in the
same session. Skips (exit 77) when dist/x86_64 or the planted registration tool is missing."""
import pathlib
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from game_log import GameLog  # noqa: E402
from velmora_wine import WineSession, wait_until  # noqa: E402
from app_folder import app_folder_from_arguments  # noqa: E402
from test_mode_windows import HOME, START_TITLE, ModeWindows  # noqa: E402

HANG_MS = 10000
SCENARIO = f"""# the helper's hotkeys are pressed during the first hang
pause 4000
hang {HANG_MS}
row left up within 8000
row right down within 8000
# the helper is clicked and closed during the second hang
pause 2000
hang {2 * HANG_MS}
pause 30000
"""
CLICK_ANSWER_S = 1.0
END_S = 2.0


def end_steps_s(trace):
    """Seconds from the runtime's "end program" to its "end steps done" (the end routine and the last
    settings save) in the trace's last end; the trace lines give the system's monotonic milliseconds."""
    times = {}
    for line in trace.read_text(encoding="utf-8").splitlines():
        words = line.split()
        if line.startswith(("end program at ", "end steps done at ")) and words[-1] == "ms":
            times[" ".join(words[:-3])] = int(words[-2])
    check(set(times) == {"end program", "end steps done"}, f"the end's times in the trace: {times}")
    return (times["end steps done"] - times["end program"]) / 1000


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def main():
    args, app = app_folder_from_arguments("ui-e2e-hung-game")
    work = args.work
    scenario = work / "hang.txt"
    scenario.write_text(SCENARIO, encoding="utf-8")
    log_path = work / "game.log"
    log_path.unlink(missing_ok=True)

    trace = work / "trace.txt"
    with WineSession(dist=args.dist, work=work) as wine:
        wine.env["VELMORA_TRACE"] = wine.windows_path(trace)
        trace.unlink(missing_ok=True)
        # The same end with no game, for comparison.
        alone = wine.start(app / "Velmora.exe")
        alone_start = wine.find_window("title:" + START_TITLE, timeout=30)
        closed = time.monotonic()
        wine.close_window("hwnd:" + alone_start.hwnd)
        check(alone.wait(30) == 0, "the helper alone did not end cleanly")
        end_alone = time.monotonic() - closed
        steps_alone = end_steps_s(trace)
        trace.unlink()
        for browser in wait_until(lambda: wine.find_windows("process:iexplore.exe"), 10, "the site opened"):
            wine.close_window("hwnd:" + browser.hwnd)
        wait_until(lambda: not wine.find_windows("process:iexplore.exe"), 10, "the browser closed")

        m = ModeWindows(wine, work, app)
        helper = wine.start(app / "Velmora.exe")
        start = wine.find_window("title:" + START_TITLE, timeout=30)
        home = m.open(HOME)
        wine.move_window("hwnd:" + home.hwnd, 20, 20)  # clear of the game's window
        home = wait_until(lambda: next((w for w in wine.find_windows("hwnd:" + home.hwnd) if w.outer[:2] == (20, 20)),
                                       None), 10, "the home window moved")
        named = m.controls_by_name(home, HOME)
        controls = wine.controls("hwnd:" + home.hwnd)

        def toggle(control):
            """The toggle's BM_GETCHECK answer to another process (it answers only while the helper does)."""
            return m.answered(home, control)

        f10, f11 = named["图形按钮1"], named["图形按钮2"]

        game = wine.start(args.dist / "GameApp.exe", "--at", "420,40", "--seconds", "120",
                          "--scenario", wine.windows_path(scenario), "--log", wine.windows_path(log_path))
        wine.find_window("process:GameApp.exe")
        log = GameLog(log_path)

        # First hang: F11, then F10, each in effect at once.
        log.wait_for(lambda e: e.is_("hang") and "ms" in e.fields, 30, "the first hang")
        hang_began = time.monotonic()
        wine.send_keys(["f11"], hold_ms=250)
        wait_until(lambda: toggle(f11), 5, "F11 on while the game hangs")
        wine.send_keys(["f10"], hold_ms=250)
        wait_until(lambda: toggle(f10) and not toggle(f11), 5, "F10 on and F11 off while the game hangs")
        check(time.monotonic() - hang_began < HANG_MS / 1000, "the hotkeys waited for the game")
        check(not log.find(lambda e: e.is_("hang", "over")), "the game answered before the hotkeys were checked")
        # Once the game answers again, F10 plays what it shows.
        log.wait_for(lambda e: e.is_("hang", "over"), 30, "the first hang over")
        log.wait_for(lambda e: e.is_("row", "right") and e.int("n") == 2, 30, "both rows after the hang played")

        # Second hang: the home window answers a click, and the helper ends when closed.
        log.wait_for(lambda e: e.is_("hang") and "ms" in e.fields and e.int("line") == 8, 30, "the second hang")
        manual = next(c for c in controls if c["text"] == "手动打P")
        radio = next(c for c in controls if c["class"] == "Button" and c["rect"][2] == manual["rect"][0]
                     and c["rect"][1] == manual["rect"][1])
        clicked = time.monotonic()
        wine.click(*centre(radio["rect"]))
        listed = wait_until(lambda: next((c for c in wine.controls("hwnd:" + home.hwnd)
                                          if c["hwnd"] == radio["hwnd"] and c.get("checked") == "1"), None),
                            5, "the click taken")
        answered = time.monotonic() - clicked
        check(answered <= CLICK_ANSWER_S, f"the home window took {answered:.2f} s to answer the click")
        check(listed is not None, "the radio box checked")
        check(len(log.find(lambda e: e.is_("hang", "over"))) == 1, "the second hang ended before the click was taken")
        # F11 switched on again just before the close: its topmost call on the hung window is pending.
        wine.send_keys(["f11"], hold_ms=250)
        wait_until(lambda: toggle(f11) and not toggle(f10), 5, "F11 on again during the second hang")
        closed = time.monotonic()
        wine.close_window("hwnd:" + start.hwnd)
        code = helper.wait(10)
        ended = time.monotonic() - closed
        hang_over = len(log.find(lambda e: e.is_("hang", "over")))
        check(hang_over == 1, f"the helper ended only after the game answered again ({ended:.2f} s)")
        check(code == 0, f"the helper's exit code {code}")
        steps = end_steps_s(trace)
        check(steps <= END_S, f"the helper's end steps took {steps:.2f} s while the game hung")
        if wine.desktop:
            check(ended <= END_S, f"the helper ended {ended:.2f} s after its close while the game hung")
        wine.stop(game, "process:GameApp.exe")
    print(f"a hung game: hotkeys in effect during the hang, rows played after it, a click answered in "
          f"{answered:.2f} s; the helper ended during the hang {ended:.2f} s after its close, its end steps "
          f"{steps:.2f} s (with no game: {end_alone:.2f} s, {steps_alone:.2f} s; "
          f"{'virtual desktop' if wine.desktop else 'bare X server'})")


if __name__ == "__main__":
    main()
