#!/usr/bin/env python3
"""make demo: Velmora.exe plays the practice game under Wine. Opens the home
edition through the start window, switches F10 on, lets a random scenario
run, prints the game's summary and saves a screenshot under build/demo."""

import argparse
import pathlib
import random
import subprocess
import sys

from dance_session import DanceSession
from velmora_wine import REPO, WineSession, require_dist, wait_until


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--out", type=pathlib.Path, default=REPO / "build" / "demo")
    parser.add_argument("--seed", type=int, default=2024)
    args = parser.parse_args()
    require_dist(args.dist, "Velmora.exe", "krnln.fnr", "dm.dll", "GameApp.exe",
                 "tools/velmora-input.exe", "tools/velmora-inspect.exe")
    args.out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    # The game starts once the helper's mode window is open, so the first row
    # does not come before F10 on a slow or emulated system.
    scenario = "pause 2000\n" + "".join(f"row random {rng.randint(1, 8)}\nbeat\npause 200\n" for _ in range(12))
    shot = args.out / "helper-playing.png"
    with WineSession(dist=args.dist, work=args.out) as wine, DanceSession(wine, args.out, "home") as dance:
        print(f"demo: helper and practice game on display {wine.env['DISPLAY']}")
        dance.start_helper()
        dance.choose_beat(True)
        log = dance.start_game(scenario, "demo", seed=args.seed)
        dance.hotkey("f10")
        wait_until(lambda: log.find(lambda e: e.is_("row", "right") and e.fields.get("n") == "3"), 60, "three rows")
        subprocess.run(["import", "-window", "root", str(shot)], env=wine.env, check=False)
        summary = dance.game_summary(log)
        dance.hotkey("f10")
    print((args.out / "demo.out").read_text().strip())
    print(f"demo: summary {summary}")
    print(f"demo: screenshot {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
