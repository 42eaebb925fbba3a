#!/usr/bin/env python3
"""End to end: a malformed scenario line makes GameApp.exe name the line and
exit with a non-zero code before it opens its window (so before its log,
which it opens just before the window, exists)."""

import e2e_setup
from e2e_setup import check

from velmora_wine import WineSession

CASES = [
    ("row up\nbeat\nrow up sideways\n", "line 3", "sideways"),
    ("pause 200\nhold maybe\n", "line 2", "hold maybe"),
    ("# nothing but a comment\n\nrow random 12\n", "line 3", "random 12"),
]


def main():
    args = e2e_setup.arguments("GameApp.exe", "tools/velmora-inspect.exe")
    with WineSession(dist=args.dist, work=args.work) as wine:
        for number, (text, line, words) in enumerate(CASES):
            scenario = args.work / f"bad{number}.scenario"
            scenario.write_text(text)
            log_path = args.work / f"bad{number}.log"
            log_path.unlink(missing_ok=True)
            result = wine.run(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                              "--log", wine.windows_path(log_path), timeout=60)
            check(result.returncode != 0, f"{text!r}: exit code 0")
            check(line in result.stderr and words in result.stderr,
                  f"{text!r}: the message does not name {line} ({words}): {result.stderr!r}")
            check(not log_path.exists(), f"{text!r}: the game started (it wrote its log)")
            check(not wine.find_windows("process:GameApp.exe"), f"{text!r}: a game window is open")
        missing = wine.run(args.dist / "GameApp.exe", "--scenario", wine.windows_path(args.work / "none.scenario"))
        check(missing.returncode != 0 and "cannot read" in missing.stderr, f"missing scenario: {missing.stderr!r}")
    print("ok")


if __name__ == "__main__":
    main()
