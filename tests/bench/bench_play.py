#!/usr/bin/env python3
"""The play benchmark (make bench-play): the helper plays 30 rows of the
practice game under Wine in each edition. From the game's own log it prints
the time from a row being painted to its first arrow key, as a ratio to the
160 ms that three looks 80 ms apart take, the gaps between the arrow keys of
a row, and the share of a core used by Velmora.exe (and by the prefix's
wineserver) with every toggle off, with F10 on (rows playing) and with F11
on. Then, in the home edition, a loaded PC: the helper's own process (only
the one the benchmark started) is stopped 45 ms and run 10 ms in turn while
it plays 20 rows; it prints the rows right and the row-painted -> first-key
times. Last, the helper's share of a core with F3 on and the game in front
waiting for a prompt (nothing on the screen for F3 to answer), in windows
of 10 s, each with a helper started afresh.

With --previous-dist, a second build's helper (the game and the test tools
stay those of --dist) plays the same: each edition's play by one build and
then the other, the F3 windows of the two builds taken in turn, and every
figure is printed for both with the ratio this / previous. Figures, not
pass/fail: the machine may be shared, so the load average is printed beside
them."""

from __future__ import annotations

import argparse
import os
import pathlib
import random
import statistics
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "tests" / "dance-e2e"))

from dance_session import ARROWS, DanceSession  # noqa: E402
from loaded_pc import LoadedPc, helper_pid, processes  # noqa: E402
from velmora_wine import HELPER_AND_GAME, PROGRAM_FILES, WINESERVER, WineSession, require_dist, wait_until  # noqa: E402

FLOOR_MS = 160
ROWS = 30
IDLE_SECONDS = 10
TOGGLE_SECONDS = 10  # F11 on
LOADED_ROWS = 20
LOADED_STOP_MS, LOADED_RUN_MS = 45, 10
F3_WINDOWS, F3_WINDOW_SECONDS = 3, 10  # per build
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


class CpuMeter:
    """CPU time of the helper's process and of the prefix's wineserver
    between start() and stop(), as a share of one core."""

    def __init__(self, prefix: pathlib.Path, helper: int):
        self.helper = [helper]
        self.server = processes(pathlib.Path(WINESERVER).name, prefix)

    def _total(self, pids):
        total = 0.0
        for pid in pids:
            try:
                total += cpu_seconds(pid)
            except OSError:
                pass
        return total

    def start(self):
        self.began = time.monotonic()
        self.helper0, self.server0 = self._total(self.helper), self._total(self.server)

    def stop(self) -> tuple[float, float]:
        wall = time.monotonic() - self.began
        return ((self._total(self.helper) - self.helper0) / wall, (self._total(self.server) - self.server0) / wall)


def percent(share: float) -> str:
    return f"{100 * share:.1f} %"


def row_figures(log) -> dict:
    """Per row: painted -> first arrow key, and the gaps between its keys."""
    painted = {}
    latencies, gaps, right = [], [], 0
    downs = []
    for event in log.events():
        if event.is_("row", "painted"):
            painted[event.int("n")] = event.ms
            downs = []
        elif event.is_("key", "down") and event.int("vk") in ARROWS:
            downs.append(event.ms)
        elif event.is_("row", "right") or event.is_("row", "wrong"):
            right += event.is_("row", "right")
            n = event.int("n")
            if event.is_("row", "right") and n in painted and downs:
                latencies.append(downs[0] - painted[n])
                gaps += [b - a for a, b in zip(downs, downs[1:])]
            downs = []
    return {"right": right, "latencies": latencies, "gaps": gaps}


def rows_scenario(rng, rows: int, within_ms: int | None = None) -> str:
    within = f" within {within_ms}" if within_ms else ""
    return "pause 1500\n" + "".join(f"row random {rng.randint(1, 8)}{within}\npause 300\n" for _ in range(rows))


def toggle_cpu(dance, meter, key: str, scenario: str) -> tuple[float, float]:
    """The CPU share while `key`'s toggle is on and the game runs `scenario`."""
    log = dance.start_game(scenario, f"cpu-{key}", seconds=TOGGLE_SECONDS + 20)
    dance.hotkey(key)
    time.sleep(1)  # the toggle's workers settle
    meter.start()
    time.sleep(TOGGLE_SECONDS)
    share = meter.stop()
    dance.hotkey(key)
    time.sleep(1)
    return share


def play(wine, work, edition, seed, loaded: bool, helper_dist: pathlib.Path) -> dict:
    out = {}
    work.mkdir(parents=True, exist_ok=True)
    with DanceSession(wine, work, edition, helper_dist=helper_dist) as dance:
        dance.start_game("pause 2000\n", "warmup", seconds=3)
        dance.start_helper()
        time.sleep(2)  # the mode window's start-up settles
        meter = CpuMeter(wine.prefix, helper_pid(dance, wine.prefix))
        meter.start()
        time.sleep(IDLE_SECONDS)
        out["idle"] = meter.stop()

        rng = random.Random(seed)
        log = dance.start_game(rows_scenario(rng, ROWS), "rows", seed=seed, seconds=150)
        dance.hotkey("f10")
        log.wait_for(lambda e: e.is_("row", "painted"), 30, "the first row")
        meter.start()
        log.wait_for(lambda e: e.is_("row", "painted") and e.int("n") == ROWS, 150, "the last row")
        out["busy"] = meter.stop()
        dance.game_summary(log)
        dance.hotkey("f10")
        out.update(row_figures(log))
        time.sleep(1)

        # F11 presses its keys into the game.
        out["f11"] = toggle_cpu(dance, meter, "f11", f"pause {(TOGGLE_SECONDS + 5) * 1000}\n")

        if loaded:
            log = dance.start_game(rows_scenario(rng, LOADED_ROWS, within_ms=10000), "loaded", seed=seed + 1,
                                   seconds=LOADED_ROWS * 11 + 30)
            dance.hotkey("f10")
            log.wait_for(lambda e: e.is_("row", "show"), 30, "the first row")
            with LoadedPc(helper_pid(dance, wine.prefix), LOADED_STOP_MS, LOADED_RUN_MS):
                dance.game_summary(log, timeout=LOADED_ROWS * 11 + 60)
            dance.hotkey("f10")
            out["loaded"] = row_figures(log)
    return out


def f3_waiting(wine, work, helper_dist: pathlib.Path) -> dict:
    """One window of F3 on with the game in front and no prompt: a helper started afresh (home
    edition), F3 pressed in the game, the shares of a core while the game stays in front."""
    work.mkdir(parents=True, exist_ok=True)
    with DanceSession(wine, work, "home", helper_dist=helper_dist) as dance:
        dance.start_game(f"pause {(F3_WINDOW_SECONDS + 30) * 1000}\n", "f3-waiting", seconds=F3_WINDOW_SECONDS + 40)
        game = wine.find_window("process:GameApp.exe")
        dance.start_helper()
        time.sleep(2)  # the mode window's start-up settles
        meter = CpuMeter(wine.prefix, helper_pid(dance, wine.prefix))

        def game_in_front():
            front = wine.foreground()
            return front is not None and front.hwnd == game.hwnd
        dance.hotkey("f3")
        wait_until(game_in_front, 10, "the game in front with F3 on")
        time.sleep(1)  # the loop's first passes
        meter.start()
        time.sleep(F3_WINDOW_SECONDS)
        helper, server = meter.stop()
        in_front = game_in_front()
        dance.hotkey("f3")
        dance.end_helper()
    return {"helper": helper, "server": server, "in_front": in_front}


def print_rows(label: str, r: dict, rows: int):
    lat, gaps = r["latencies"], r["gaps"]
    print(f"  {label + ' rows right':<34}{r['right']}/{rows}")
    if lat:
        print(f"  {label + ' painted -> first key':<34}median {statistics.median(lat):.0f} ms = "
              f"{statistics.median(lat) / FLOOR_MS:.2f} x 160 ms, worst {max(lat):.0f} ms = "
              f"{max(lat) / FLOOR_MS:.2f} x")
    if gaps:
        worst = max(gaps, key=lambda g: abs(g - 50))
        print(f"  {label + ' gap between keys':<34}median {statistics.median(gaps):.1f} ms, "
              f"worst {worst:.1f} ms ({len(gaps)} gaps)")


def print_ratio(label: str, figures: dict, unit: str = ""):
    """One figure of each build side by side, and this build's as a ratio to the previous one's."""
    this, previous = figures["this"], figures["previous"]
    ratio = f"{this / previous:.2f}" if previous else "-"
    print(f"  {label:<44}this {this:.1f}{unit}, previous {previous:.1f}{unit}, this / previous {ratio}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--previous-dist", type=pathlib.Path,
                        help="another build's dist folder whose helper is measured beside this one's")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "bench-play")
    parser.add_argument("--seed", type=int, default=14)
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME)
    builds = {"this": args.dist}
    if args.previous_dist:
        require_dist(args.previous_dist, *PROGRAM_FILES)
        builds["previous"] = args.previous_dist
    args.work.mkdir(parents=True, exist_ok=True)
    print(f"bench-play: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} on {os.cpu_count()} cores")
    results = {}
    f3 = {build: [] for build in builds}
    with WineSession(dist=args.dist, work=args.work) as wine:
        for edition in ("home", "cafe"):
            for build, dist in builds.items():
                results[(edition, build)] = play(wine, args.work / build / edition, edition, args.seed,
                                                 loaded=edition == "home", helper_dist=dist)
        for _ in range(F3_WINDOWS):
            for build, dist in builds.items():
                f3[build].append(f3_waiting(wine, args.work / build / "f3-waiting", dist))
    print(f"bench-play: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} after the runs")
    for (edition, build), r in results.items():
        print(f"{edition}" + (f", {build} build ({builds[build]}):" if len(builds) > 1 else ":"))
        print_rows("normal play", r, ROWS)
        for name, label in (("idle", "every toggle off"), ("busy", "F10 on (rows playing)"), ("f11", "F11 on")):
            print(f"  {'CPU, ' + label:<34}Velmora.exe {percent(r[name][0])}, wineserver {percent(r[name][1])}")
        if "loaded" in r:
            print(f"  loaded PC: the helper stopped {LOADED_STOP_MS} ms, run {LOADED_RUN_MS} ms, in turn")
            print_rows("loaded PC", r["loaded"], LOADED_ROWS)
    print(f"F3 on, the game in front waiting for a prompt ({F3_WINDOWS} windows of {F3_WINDOW_SECONDS} s a build, "
          f"home edition):")
    for build, windows in f3.items():
        shares = ", ".join(percent(w["helper"]) for w in windows)
        away = sum(not w["in_front"] for w in windows)
        print(f"  {build + ' build':<34}Velmora.exe median {percent(statistics.median(w['helper'] for w in windows))}"
              f" ({shares}), wineserver median {percent(statistics.median(w['server'] for w in windows))}"
              + (f"; the game was not in front at the end of {away} window(s)" if away else ""))
    if len(builds) > 1:
        print("this build / previous build:")
        for edition in ("home", "cafe"):
            pair = {build: results[(edition, build)] for build in builds}
            for name, label in (("idle", "CPU, every toggle off"), ("busy", "CPU, F10 on"), ("f11", "CPU, F11 on")):
                print_ratio(f"{edition} {label}", {b: 100 * r[name][0] for b, r in pair.items()}, " %")
            if all(r["latencies"] for r in pair.values()):
                print_ratio(f"{edition} painted -> first key, median",
                            {b: statistics.median(r["latencies"]) for b, r in pair.items()}, " ms")
        print_ratio("F3 waiting for a prompt, CPU median",
                    {b: 100 * statistics.median(w["helper"] for w in windows) for b, windows in f3.items()}, " %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
