"""Command line shared by the end-to-end test scripts: --dist, --work,
--pictures-tool. Puts the harness (this folder) on the import path and skips (exit 77) when
the x86_64 build is missing."""

import argparse
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import velmora_wine  # noqa: E402


def arguments(*needed: str) -> argparse.Namespace:
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "e2e")
    parser.add_argument("--pictures-tool", type=pathlib.Path)
    args = parser.parse_args()
    velmora_wine.require_dist(args.dist, *needed)
    args.work.mkdir(parents=True, exist_ok=True)
    return args


def check(condition: bool, message: str):
    if not condition:
        raise AssertionError(message)
