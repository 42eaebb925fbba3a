#!/usr/bin/env python3
"""End to end: the runtime's windows under Wine. Runs velmora-windows-e2e.exe
(windows_e2e.cpp), which opens windows built from descriptions and checks
them from inside; takes a screenshot of them on the way. Skips (exit 77) when
the x86_64 build is missing."""

import argparse
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from velmora_wine import WineSession, require_dist, wait_until  # noqa: E402

EXE = "tools/velmora-windows-e2e.exe"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "e2e")
    args = parser.parse_args()
    require_dist(args.dist, EXE, "tools/tiny.jpg")
    args.work.mkdir(parents=True, exist_ok=True)
    ready, go_on = args.work / "windows-ready", args.work / "windows-continue"
    screenshot = args.work / "windows-e2e.png"
    output = args.work / "windows-e2e.out"
    for path in (ready, go_on, screenshot):
        path.unlink(missing_ok=True)

    with WineSession(dist=args.dist, work=args.work) as wine, open(output, "w+") as out:
        program = wine.start(args.dist / EXE, wine.windows_path(ready), wine.windows_path(go_on),
                             stdout=out, stderr=out)
        wait_until(lambda: ready.exists() or program.returncode is not None, 120, "the test windows")
        if ready.exists():
            wine.screenshot(screenshot)
            go_on.touch()
        code = program.wait(120)
        out.seek(0)
        print(out.read(), end="")
    print(f"screenshot: {screenshot}" if screenshot.exists() else "no screenshot taken")
    sys.exit(code)


if __name__ == "__main__":
    main()
