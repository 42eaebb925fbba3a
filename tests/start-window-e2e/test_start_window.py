#!/usr/bin/env python3
"""End to end under Wine: Velmora.exe starts through the real runtime, shows
the start window with its controls and texts, and closing it opens the web
site in the (stand-in) browser and ends the program with exit code 0 after
the end-of-program routine ran."""
import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import e2e_setup  # noqa: E402
from e2e_setup import check  # noqa: E402
from velmora_wine import PROGRAM_FILES, WineSession, wait_until  # noqa: E402

TITLE = "qqVelmora舞蹈全P"
SITE = "velmora.example"

# (text, left, top, width, height) relative to the client area's origin.
CONTROLS = [
    ("Velmora舞蹈功能说明:\r\n\r\nVelmora辅助采用新写法,支持飞车舞蹈全模式\r\n\r\n"
     "本辅助使用其他语言制作,不会出现封号放心使用\r\n\r\n请选择好是网吧,还是家庭用户,以免出现错误", 8, 8, 264, 104),
    ("Velmora官方地址:" + SITE, 16, 104, 232, 24),
    ("舞蹈功能家庭版", 8 + 8, 144 + 16, 115, 40),
    ("舞蹈功能网吧版", 8 + 136, 144 + 16, 115, 40),
]


def main():
    args = e2e_setup.arguments("Velmora.exe", "krnln.fnr", "tests/start-window/iexplore.exe")
    folder = args.work / "app"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in PROGRAM_FILES:
        shutil.copy(args.dist / name, folder / name)
    shutil.copy(args.dist / "tests" / "start-window" / "iexplore.exe", folder / "iexplore.exe")
    trace = folder / "trace.txt"

    with WineSession(dist=args.dist, work=args.work) as wine:
        wine.env["VELMORA_TRACE"] = wine.windows_path(trace)
        # Wine finds "iexplore.exe" in system32 before anything else: put the
        # stand-in there for this run (loaded as a native program), then put
        # Wine's own back.
        system_browser = wine.prefix / "drive_c" / "windows" / "system32" / "iexplore.exe"
        saved = args.work / "iexplore.exe.wine"
        shutil.copy(system_browser, saved)
        shutil.copy(folder / "iexplore.exe", system_browser)
        wine.env["WINEDLLOVERRIDES"] += ";iexplore.exe=n"
        try:
            run_start_window(wine, args, system_browser.parent, trace, folder)
        finally:
            shutil.copy(saved, system_browser)
    print("start window: controls, texts, browser and exit code as expected")


def run_start_window(wine, args, browser_folder, trace, folder):
    log = browser_folder / "browser.log"
    log.unlink(missing_ok=True)
    program = wine.start(folder / "Velmora.exe")
    window = wine.find_window("title:" + TITLE)
    left, top, right, bottom = window.outer
    check((left, top, right - left, bottom - top) == (50, 50, 283, 257), f"start window at {window.outer}")
    origin = window.client[:2]

    controls = wine.controls("title:" + TITLE)
    for text, x, y, width, height in CONTROLS:
        found = [c for c in controls if c["text"] == text]
        check(len(found) == 1, f"one control with text {text!r}; controls: {controls}")
        c_left, c_top, c_right, c_bottom = found[0]["rect"]
        placed = (c_left - origin[0], c_top - origin[1], c_right - c_left, c_bottom - c_top)
        check(placed == (x, y, width, height), f"{text!r} at {placed}, expected {(x, y, width, height)}")
        check(found[0]["visible"] == "1", f"{text!r} is visible")
    wine.screenshot(args.work / "start_window.png")

    wine.close_window("title:" + TITLE)
    code = program.wait(30)
    check(code == 0, f"exit code {code}")
    wait_until(lambda: log.exists() and SITE in log.read_text(errors="replace"), 20, "the browser started")
    events = trace.read_text().split()
    check("end routine" in trace.read_text() and events[-2:] == ["exit", "0"], f"trace: {trace.read_text()!r}")


if __name__ == "__main__":
    main()
