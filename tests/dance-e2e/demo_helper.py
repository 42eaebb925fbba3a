#!/usr/bin/env python3
"""make demo: Velmora.exe plays the practice game under Wine. Opens the home
edition through the start window, switches F10 and F3 on, lets a random
scenario of rows and beats run, then the lobby's close mark, ready caption
and start button in turn, which F3 answers; prints the game's summary (rows,
beats and prompts, each answered or missed) and saves screenshots under
build/demo."""

import argparse
import pathlib
import random
import subprocess
import sys

from dance_session import DanceSession
from velmora_wine import HELPER_AND_GAME, REPO, WineSession, require_dist, wait_until


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--out", type=pathlib.Path, default=REPO / "build" / "demo")
    parser.add_argument("--seed", type=int, default=2024)
    args = parser.parse_args()
    require_dist(args.dist, *HELPER_AND_GAME)
    args.out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    # The game starts once the helper's mode window is open, so the first row
    # does not come before F10 on a slow or emulated system.
    scenario = "pause 2000\n" + "".join(f"row random {rng.randint(1, 8)}\nbeat\npause 200\n" for _ in range(12))
    # Between games: the lobby's prompts in turn, for F3.
    prompts = ("close", "ready", "start")
    scenario += "pause 1000\n" + "".join(f"{prompt} within 10000\npause 800\n" for prompt in prompts)
    shot, lobby_shot = args.out / "helper-playing.png", args.out / "helper-lobby.png"
    with WineSession(dist=args.dist, work=args.out) as wine, DanceSession(wine, args.out, "home") as dance:
        print(f"demo: helper and practice game on display {wine.env['DISPLAY']}")
        dance.start_helper()
        dance.choose_beat(True)
        log = dance.start_game(scenario, "demo", seed=args.seed)
        dance.hotkey("f10")
        dance.hotkey("f3")
        wait_until(lambda: log.find(lambda e: e.is_("row", "right") and e.fields.get("n") == "3"), 60, "three rows")
        subprocess.run(["import", "-window", "root", str(shot)], env=wine.env, check=False)
        wait_until(lambda: log.find(lambda e: e.is_("prompt", "show") and e.fields.get("kind") == "ready"), 120,
                   "the ready caption")
        subprocess.run(["import", "-window", "root", str(lobby_shot)], env=wine.env, check=False)
        summary = dance.game_summary(log)
        dance.hotkey("f10")
        dance.hotkey("f3")
        answered = [e.fields.get("kind") for e in log.find(lambda e: e.is_("prompt", "answered"))]
    print((args.out / "demo.out").read_text().strip())
    rows, beats, lobby = summary["rows"], summary["beats"], summary["prompts"]
    print(f"demo: rows right={rows['right']:.0f} wrong={rows['wrong']:.0f} missed={rows['missed']:.0f} | "
          f"beats hit={beats['hit']:.0f} missed={beats['missed']:.0f} | "
          f"prompts answered={lobby['answered']:.0f} missed={lobby['missed']:.0f} ({', '.join(answered)} by F3)")
    print(f"demo: screenshots {shot} and {lobby_shot}")
    all_right = (rows["wrong"] == 0 and rows["missed"] == 0 and beats["missed"] == 0 and lobby["missed"] == 0
                 and lobby["answered"] == len(prompts))
    if not all_right:
        print("demo: something was missed (see the summary above)")
    return 0 if all_right else 1


if __name__ == "__main__":
    sys.exit(main())
