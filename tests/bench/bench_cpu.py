#!/usr/bin/env python3
"""The CPU benchmark (make bench-cpu): what each toggle of the helper costs,
set beside floor programs of our own (tests/bench/floor) that do only what
that toggle must do, at the helper's own rates. Under Wine, with the
practice game on screen showing nothing (no row, no prompt) and the pointer
resting on it, programs run in turn in windows of equal length, round after
round:

- the helper with the toggle on: F10 (home edition, beat key on), F3 (the
  game in front, waiting for a prompt) or F11; a helper started afresh for
  each window, measured once it has settled;
- floor (a), `velmora-floor KIND reads`: only the screen reads (or the key
  presses), every resource kept: the physical floor;
- floor (b), `velmora-floor KIND calls`: the same plus the calls the helper
  makes around its reads (a screen DC per read, the game looked up once per
  pass of arrow play as the helper does, a new waitable timer per wait):
  what the toggle must cost as built;
- nothing but the game, for the servers' own share.

A program's cost is its own process's CPU time plus what it adds, over the
game alone, to the Wine server and to the X server (which serve every
screen read), as a share of one core. The medians of the rounds are printed
with the ratios helper / floor (a) and helper / floor (b). With
--previous-dist, another build's helper takes its windows in the same
rounds and its figures and ratios are printed too. Figures, not pass/fail:
the load average is printed beside them."""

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
from loaded_pc import helper_pid, processes  # noqa: E402
from velmora_wine import HELPER_AND_GAME, PROGRAM_FILES, WINESERVER, WineSession, require_dist, wait_until  # noqa: E402

KINDS = ("f10", "f3", "f11")
TOGGLE_KEY = {"f10": "f10", "f3": "f3", "f11": "f11"}
SETTLE_SECONDS = 2
TICKS = os.sysconf("SC_CLK_TCK")
# Floor (b) named by what it does beyond the reads.
FLOOR_B = "floor (b) DC per read, game per pass, timer per wait"


def cpu_seconds(pids) -> float:
    total = 0.0
    for pid in pids:
        try:
            fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime
        except OSError:
            pass
    return total


def measure(pids, servers, seconds: float) -> tuple[float, float]:
    """Shares of one core over `seconds`: of `pids`, and of the servers."""
    began = time.monotonic()
    own0, server0 = cpu_seconds(pids), cpu_seconds(servers)
    time.sleep(seconds)
    wall = time.monotonic() - began
    return (cpu_seconds(pids) - own0) / wall, (cpu_seconds(servers) - server0) / wall


class Bench:
    def __init__(self, wine: WineSession, work: pathlib.Path, seconds: float):
        self.wine, self.work, self.seconds = wine, work, seconds
        self.dance = DanceSession(wine, work, "home")
        self.dance.start_game("pause 600000\n" * 144, "nothing-shown", seconds=86400)
        self.game = wine.find_window("process:GameApp.exe")
        xvfb = wine.display_server_pid

        def servers():
            return processes(pathlib.Path(WINESERVER).name, wine.prefix) + ([xvfb] if xvfb else [])
        self.servers = servers

    def point_at_game(self):
        """The pointer rests on the game, as a player's does. Left over one of the helper's
        buttons it would cost the helper Wine's polling of the pointer for the button's
        hover look, which Windows does not do."""
        left, top, right, bottom = self.game.outer
        self.wine.point((left + right) // 2, (top + bottom) // 2)

    def game_in_front(self) -> bool:
        front = self.wine.foreground()
        return front is not None and front.hwnd == self.game.hwnd

    def idle(self) -> tuple[float, float]:
        return measure([], self.servers(), self.seconds)

    def helper(self, kind: str, dist: pathlib.Path) -> tuple[float, float]:
        dance = DanceSession(self.wine, self.work / dist.name, "home", helper_dist=dist)
        dance.game = self.dance.game
        (self.work / dist.name).mkdir(parents=True, exist_ok=True)
        try:
            dance.start_helper()
            time.sleep(SETTLE_SECONDS)  # the mode window's start-up
            dance.hotkey(TOGGLE_KEY[kind])
            wait_until(lambda: dance.picture_files() or kind == "f11", 15, f"{kind} on")
            self.point_at_game()
            if kind == "f3":
                wait_until(self.game_in_front, 10, "the game in front with F3 on")
            time.sleep(SETTLE_SECONDS)
            shares = measure([helper_pid(dance, self.wine.prefix)], self.servers(), self.seconds)
            dance.hotkey(TOGGLE_KEY[kind])
            dance.end_helper()
        finally:
            dance.game = None  # the game stays for the next window
            if dance.helper is not None and dance.helper.returncode is None:
                self.wine.stop(dance.helper, "process:Velmora.exe")
        return shares

    def floor(self, kind: str, level: str) -> tuple[float, float]:
        program = self.wine.start(self.wine.dist / "tools" / "velmora-floor.exe", kind, level)
        try:
            wait_until(lambda: processes("velmora-floor.exe", self.wine.prefix), 15, "the floor program")
            self.wine.focus("process:GameApp.exe")  # F11's floor presses keys into the game, as the helper does
            self.point_at_game()
            time.sleep(SETTLE_SECONDS)
            return measure(processes("velmora-floor.exe", self.wine.prefix), self.servers(), self.seconds)
        finally:
            program.process.kill()
            program.process.wait(10)

    def close(self):
        self.dance.__exit__(None, None, None)


def percent(share: float) -> str:
    return f"{100 * share:5.1f} %"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--previous-dist", type=pathlib.Path, help="another build's dist folder measured beside")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "bench-cpu")
    parser.add_argument("--kinds", default=",".join(KINDS), help="toggles to measure: f10,f3,f11")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20, help="the length of one window")
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME, "tools/velmora-floor.exe")
    builds = {"this build": args.dist}
    if args.previous_dist:
        require_dist(args.previous_dist, *PROGRAM_FILES)
        builds["previous build"] = args.previous_dist
    kinds = [k for k in args.kinds.split(",") if k]
    args.work.mkdir(parents=True, exist_ok=True)
    print(f"bench-cpu: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} on {os.cpu_count()} cores; "
          f"{args.rounds} rounds of {args.seconds:.0f} s windows")
    costs: dict[tuple[str, str], list[float]] = {}
    with WineSession(dist=args.dist, work=args.work) as wine:
        bench = Bench(wine, args.work, args.seconds)
        try:
            for _ in range(args.rounds):
                for kind in kinds:
                    idle_server = bench.idle()[1]
                    programs = {name: (lambda d=dist, k=kind: bench.helper(k, d)) for name, dist in builds.items()}
                    programs["floor (a) reads"] = lambda k=kind: bench.floor(k, "reads")
                    programs[FLOOR_B] = lambda k=kind: bench.floor(k, "calls")
                    for name, run in programs.items():
                        own, server = run()
                        costs.setdefault((kind, name), []).append(own + max(0.0, server - idle_server))
        finally:
            bench.close()
    print(f"bench-cpu: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} after the runs")
    for kind in kinds:
        medians = {name: statistics.median(values) for (k, name), values in costs.items() if k == kind}
        print(f"{kind.upper()} on, CPU as a share of one core (median; rounds: own + servers over the game alone):")
        width = max(len(name) for name in medians) + 2
        for name, values in ((n, v) for (k, n), v in costs.items() if k == kind):
            print(f"  {name:<{width}}{percent(medians[name])}   ({', '.join(percent(v).strip() for v in values)})")
        for build in builds:
            for floor in ("floor (a) reads", FLOOR_B):
                if medians[floor] > 0:
                    print(f"  {build} / {floor}: {medians[build] / medians[floor]:.2f}")
        if len(builds) > 1 and medians["previous build"] > 0:
            print(f"  this build / previous build: {medians['this build'] / medians['previous build']:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
