"""Runs the plug-in's Windows test program (dm_plugin_test.exe, built in the
x86_64 configuration beside a copy of dm.dll) under Wine with Xvfb, in the
shared Wine prefix. Exits 77 (skipped) when the x86_64 build is missing."""

import argparse
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import velmora_wine  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--filter", default="", help="a --gtest_filter pattern")
    args = parser.parse_args()
    velmora_wine.require_dist(args.dist, "dm.dll", "tests/dm_plugin_test.exe", "tests/dm.dll")
    test_args = ["--gtest_color=no"] + ([f"--gtest_filter={args.filter}"] if args.filter else [])
    with velmora_wine.WineSession(dist=args.dist) as wine:
        result = wine.run(args.dist / "tests" / "dm_plugin_test.exe", *test_args, timeout=240)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
