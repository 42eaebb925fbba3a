#!/usr/bin/env python3
"""The play benchmark (make bench-play): the helper plays 30 rows of the
practice game under Wine in each edition. From the game's own log it prints
the time from a row being painted to its first arrow key, as a ratio to the
160 ms that three looks 80 ms apart take, the gaps between the arrow keys of
a row, and the share of a core used by Velmora.exe (and by the prefix's
wineserver) with every toggle off and with F10 on. Figures, not pass/fail:
the machine may be shared, so the load average is printed beside them."""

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
from velmora_wine import WineSession, require_dist  # noqa: E402

FLOOR_MS = 160
ROWS = 30
IDLE_SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def processes(name: str, prefix: pathlib.Path | None = None) -> list[int]:
    """Linux processes whose command line names `name` (and, with `prefix`,
    that run in that Wine prefix)."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            if name not in command:
                continue
            if prefix is not None:
                environ = (entry / "environ").read_bytes().split(b"\0")
                if f"WINEPREFIX={prefix}".encode() not in environ:
                    continue
        except OSError:
            continue
        found.append(int(entry.name))
    return found


class CpuMeter:
    """CPU time of the helper's process and of the prefix's wineserver
    between start() and stop(), as a share of one core."""

    def __init__(self, prefix: pathlib.Path):
        self.helper = processes("Velmora.exe", prefix)
        self.server = processes("wineserver", prefix)
        if not self.helper:
            raise RuntimeError("no Linux process for Velmora.exe")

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


def play(wine, work, edition, seed) -> dict:
    out = {}
    work.mkdir(parents=True, exist_ok=True)
    with DanceSession(wine, work, edition) as dance:
        dance.start_game("pause 2000\n", "warmup", seconds=3)
        dance.start_helper()
        time.sleep(2)  # the mode window's start-up settles
        meter = CpuMeter(wine.prefix)
        meter.start()
        time.sleep(IDLE_SECONDS)
        out["idle"] = meter.stop()

        rng = random.Random(seed)
        scenario = "pause 1500\n" + "".join(f"row random {rng.randint(1, 8)}\npause 300\n" for _ in range(ROWS))
        log = dance.start_game(scenario, "rows", seed=seed, seconds=150)
        dance.hotkey("f10")
        log.wait_for(lambda e: e.is_("row", "painted"), 30, "the first row")
        meter.start()
        log.wait_for(lambda e: e.is_("row", "painted") and e.int("n") == ROWS, 150, "the last row")
        out["busy"] = meter.stop()
        dance.game_summary(log)
        dance.hotkey("f10")
        out.update(row_figures(log))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "bench-play")
    parser.add_argument("--seed", type=int, default=14)
    args = parser.parse_args()
    require_dist(args.dist, "Velmora.exe", "krnln.fnr", "dm.dll", "GameApp.exe",
                 "tools/velmora-input.exe", "tools/velmora-inspect.exe")
    args.work.mkdir(parents=True, exist_ok=True)
    print(f"bench-play: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} on {os.cpu_count()} cores")
    results = {}
    with WineSession(dist=args.dist, work=args.work) as wine:
        for edition in ("home", "cafe"):
            results[edition] = play(wine, args.work / edition, edition, args.seed)
    print(f"bench-play: load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} after the runs")
    for edition, r in results.items():
        lat, gaps = r["latencies"], r["gaps"]
        print(f"{edition}:")
        print(f"  rows right                      {r['right']}/{ROWS}")
        if lat:
            print(f"  row painted -> first arrow key  median {statistics.median(lat):.0f} ms = "
                  f"{statistics.median(lat) / FLOOR_MS:.2f} x 160 ms, worst {max(lat):.0f} ms = "
                  f"{max(lat) / FLOOR_MS:.2f} x")
        if gaps:
            worst = max(gaps, key=lambda g: abs(g - 50))
            print(f"  gap between arrow keys          median {statistics.median(gaps):.1f} ms, "
                  f"worst {worst:.1f} ms ({len(gaps)} gaps)")
        print(f"  CPU, every toggle off           Velmora.exe {percent(r['idle'][0])}, "
              f"wineserver {percent(r['idle'][1])}")
        print(f"  CPU, F10 on (rows playing)      Velmora.exe {percent(r['busy'][0])}, "
              f"wineserver {percent(r['busy'][1])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
