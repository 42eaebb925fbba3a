#!/usr/bin/env python3
"""The practice archive as `make release` writes it, unpacked into a folder
of its own: its GameApp.exe (the i686 build it ships), started with no
argument under 32-bit Wine, opens its window at its own size, plays its
built-in scenario alone to the end and closes by itself, its summary saying
every row, beat and prompt went unanswered (nobody played). A screenshot of the game on its own goes
to the work folder."""
import argparse
import pathlib
import subprocess
import sys
import time
import zipfile

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "scripts"))
from shipped_files import PRACTICE_FILES, PRACTICE_NOTES  # noqa: E402
from velmora_wine import WineSession  # noqa: E402


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, required=True, help="dist/i686, the build the archive ships")
    parser.add_argument("--work", type=pathlib.Path, required=True)
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    release = args.work / "release"
    subprocess.run([sys.executable, str(REPO / "scripts" / "release.py"), "--dist", str(args.dist.parent),
                    "--out", str(release)], check=True, stdout=subprocess.DEVNULL)
    version = (REPO / "VERSION").read_text().split()[0]
    folder = args.work / "practice"
    with zipfile.ZipFile(release / f"Velmora-{version}-practice.zip") as archive:
        check(sorted(archive.namelist()) == sorted(PRACTICE_FILES + (PRACTICE_NOTES,)), f"{archive.namelist()}")
        archive.extractall(folder)

    with WineSession(dist=args.dist, work=args.work) as wine:
        out_path = args.work / "practice.out"
        started = time.monotonic()
        game = wine.start(folder / "GameApp.exe", stdout=open(out_path, "w"))
        window = wine.find_window("process:GameApp.exe", timeout=60)
        size = (window.outer[2] - window.outer[0], window.outer[3] - window.outer[1])
        check(size == (800, 600), f"the game's window is {size}, not 800 x 600")
        time.sleep(8)  # into the tour: prompts shown
        wine.screenshot(args.work / "practice_alone.png")
        code = game.wait(300)
        took = time.monotonic() - started
    summary = out_path.read_text(errors="replace")
    print(summary.strip())
    check(code == 0, f"GameApp.exe exit code {code}")
    check("rows right=0 wrong=0 missed=4" in summary, "four rows, none answered")
    check("beats hit=0 missed=3" in summary, "three beats, none hit")
    check("prompts answered=0 missed=3" in summary, "three prompts, none answered")
    print(f"practice archive: GameApp.exe played its built-in tour alone in {took:.0f} s and closed")


if __name__ == "__main__":
    main()
