"""The program's folder for the mode-window tests: the three program files and
a regsvr32.exe planted beside the executable, where a search for the bare name
would look first; the program must never run it. Exits with the skip code when
the x86_64 build or the planted tool is missing. Also the end of a program
started from it."""
import argparse
import pathlib
import shutil

import velmora_wine


def prepare_app_folder(dist: pathlib.Path, regsvr32: pathlib.Path, work: pathlib.Path) -> pathlib.Path:
    velmora_wine.require_dist(dist, *velmora_wine.PROGRAM_FILES, "GameApp.exe", "tools/velmora-inspect.exe",
                              "tools/velmora-input.exe")
    if not regsvr32.exists():
        print(f"SKIP: {regsvr32} not built")
        raise SystemExit(velmora_wine.SKIP)
    app = work / "app"
    shutil.rmtree(app, ignore_errors=True)
    app.mkdir(parents=True)
    for name in velmora_wine.PROGRAM_FILES:
        shutil.copy(dist / name, app / name)
    shutil.copy(regsvr32, app / "regsvr32.exe")
    return app


def app_folder_from_arguments(work_name: str, parser: argparse.ArgumentParser | None = None):
    """Reads a mode-window test's command line (--dist, --work, --regsvr32, after what `parser`
    already has) and prepares the program's folder from it; returns (arguments, folder)."""
    repo = pathlib.Path(__file__).resolve().parents[2]
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=repo / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=repo / "build" / work_name)
    parser.add_argument("--regsvr32", type=pathlib.Path, required=True)
    args = parser.parse_args()
    return args, prepare_app_folder(args.dist, args.regsvr32, args.work)


def end_program(wine, start_hwnd: str, program) -> int:
    """Closes the start window, which ends the program, and the browser the end opens (so it lies
    behind no later screenshot); returns the program's exit code."""
    wine.close_window("hwnd:" + start_hwnd)
    code = program.wait(30)
    for browser in velmora_wine.wait_until(lambda: wine.find_windows("process:iexplore.exe"), 10, "the site opened"):
        wine.close_window("hwnd:" + browser.hwnd)
    velmora_wine.wait_until(lambda: not wine.find_windows("process:iexplore.exe"), 10, "the browser closed")
    return code
