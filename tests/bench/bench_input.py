#!/usr/bin/env python3
"""The input-latency benchmark (make bench-input): how late the user's own
keys arrive because the helper runs. Under Wine, a program of our own
(tests/bench/keytime) holds a window in front; another process sends it the
key A untagged, as a person's key comes (SendInput without the helper's
tag), and both stamp each key on the system-wide performance counter: the
time from the key-down's SendInput to the window receiving it.

Each round measures three conditions in turn, the same number of presses
each:

- alone: no helper running;
- beside: the helper running with F3 on (its mode window opened, F3
  pressed; no game, so F3 never changes the focus);
- throttled: the same helper, its process stopped 45 ms and run 10 ms in
  turn (a loaded PC giving it a fifth of a processor).

The medians and 95th percentiles of all rounds are printed side by side,
with the differences beside and throttled - alone. With --previous-dist,
another build's helper takes the beside and throttled windows of the same
rounds and its figures are printed too. Figures, not pass/fail: the load
average is printed beside them."""

from __future__ import annotations

import argparse
import os
import pathlib
import statistics
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "tests" / "dance-e2e"))

from dance_session import DanceSession  # noqa: E402
from loaded_pc import LoadedPc, helper_pid  # noqa: E402
from velmora_wine import HELPER_AND_GAME, PROGRAM_FILES, HarnessError, WineSession, require_dist, wait_until  # noqa: E402

STOP_MS, RUN_MS = 45, 10
GAP_MS = 60  # between a key's release and the next press (each held 20 ms)
RECEIVER = "title:velmora keytime"


def p95(values: list[float]) -> float:
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


class Keys:
    """The receiving window and the sender: each `presses` call sends `count` keys and returns
    the milliseconds each took to arrive."""

    def __init__(self, wine: WineSession, work: pathlib.Path):
        self.wine = wine
        self.arrivals = work / "arrivals.txt"
        self.arrivals.unlink(missing_ok=True)
        self.arrivals.touch()
        tool = wine.dist / "tools" / "velmora-keytime.exe"
        self.receiver = wine.start(tool, "receive", wine.windows_path(self.arrivals))
        self.tool = tool
        self.window = wine.find_window(RECEIVER)

    def lines(self) -> list[int]:
        return [int(line) for line in self.arrivals.read_text().split()]

    def presses(self, count: int) -> list[float]:
        self.wine.focus(RECEIVER)
        wait_until(lambda: (self.wine.foreground() or self.window).hwnd == self.window.hwnd, 10,
                   "the receiving window in front")
        before = len(self.lines())
        sent = self.wine.run(self.tool, "send", str(count), str(GAP_MS), timeout=count * 2 + 30)
        if sent.returncode != 0:
            raise HarnessError(f"velmora-keytime send: exit {sent.returncode}: {sent.stderr}")
        sent_at = [int(line) for line in sent.stdout.split()]
        def all_arrived():
            got = self.lines()
            return got if len(got) >= before + count else None
        arrived = wait_until(all_arrived, 10, f"{count} keys at the receiving window")[before:before + count]
        if len(sent_at) != count or len(arrived) != count:
            raise HarnessError(f"{len(sent_at)} keys sent, {len(arrived)} arrived, of {count}")
        return [(a - s) / 1000 for s, a in zip(sent_at, arrived)]

    def close(self):
        self.wine.stop(self.receiver, RECEIVER)


def beside_helper(wine, work, keys: Keys, dist: pathlib.Path, count: int) -> tuple[list[float], list[float]]:
    """A helper of `dist` started, F3 switched on; presses beside it, then with it throttled."""
    with DanceSession(wine, work, "home", helper_dist=dist) as dance:
        dance.start_helper()
        time.sleep(2)  # the mode window's start-up settles
        dance.hotkey("f3")
        wait_until(lambda: dance.picture_files(), 15, "F3 on: the prompt pictures written")
        time.sleep(1)
        beside = keys.presses(count)
        with LoadedPc(helper_pid(dance, wine.prefix), STOP_MS, RUN_MS):
            throttled = keys.presses(count)
        dance.hotkey("f3")
        wait_until(lambda: not dance.picture_files(), 15, "F3 off: the prompt pictures removed")
        dance.end_helper()
    return beside, throttled


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dist", type=pathlib.Path, required=True)
    parser.add_argument("--previous-dist", type=pathlib.Path)
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "bench-input")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--presses", type=int, default=50, help="per condition and round")
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME, "tools/velmora-keytime.exe")
    builds = {"this build": args.dist}
    if args.previous_dist:
        require_dist(args.previous_dist, *PROGRAM_FILES)
        builds["previous build"] = args.previous_dist
    args.work.mkdir(parents=True, exist_ok=True)
    print(f"bench-input: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} on {os.cpu_count()} cores; "
          f"{args.rounds} rounds of {args.presses} presses per condition")
    times: dict[str, list[float]] = {}
    with WineSession(dist=args.dist, work=args.work) as wine:
        keys = Keys(wine, args.work)
        try:
            for _ in range(args.rounds):
                times.setdefault("alone", []).extend(keys.presses(args.presses))
                for build, dist in builds.items():
                    beside, throttled = beside_helper(wine, args.work / build.replace(" ", "-"), keys, dist,
                                                      args.presses)
                    times.setdefault(f"{build}: beside, F3 on", []).extend(beside)
                    times.setdefault(f"{build}: throttled {STOP_MS}/{RUN_MS} ms", []).extend(throttled)
        finally:
            keys.close()
    print(f"bench-input: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} after the runs")
    alone = times["alone"]
    width = max(len(name) for name in times) + 2
    print("Key-down sent -> received by the window in front, ms:")
    print(f"  {'':<{width}}{'median':>8}{'p95':>8}{'max':>8}   median - alone   p95 - alone")
    for name, values in times.items():
        line = f"  {name:<{width}}{statistics.median(values):8.2f}{p95(values):8.2f}{max(values):8.2f}"
        if name != "alone":
            line += f"   {statistics.median(values) - statistics.median(alone):+14.2f}{p95(values) - p95(alone):+14.2f}"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
