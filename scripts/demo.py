#!/usr/bin/env python3
"""The demo: the practice stage under Wine, played by the scripted player
through the input driver; prints the game's summary and saves a screenshot
taken while a row is on the stage. (Once the helper plays, it takes the
scripted player's place.)"""

import argparse
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from game_log import GameLog
from player import ScriptedPlayer, answer_everything
from velmora_wine import REPO, WineSession, require_dist

SCENARIO = """\
pause 800
start
ready
row left up right down
beat
row random 3
beat
row random 5
hold on
pause 1200
hold off
row random 7
beat
row random 8
close
pause 500
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--out", type=pathlib.Path, default=REPO / "build" / "demo")
    parser.add_argument("--seed", default="2024")
    args = parser.parse_args()
    require_dist(args.dist, "GameApp.exe", "tools/velmora-input.exe", "tools/velmora-inspect.exe")
    args.out.mkdir(parents=True, exist_ok=True)
    scenario = args.out / "demo.scenario"
    scenario.write_text(SCENARIO)
    log_path, out_path, shot = args.out / "game.log", args.out / "game.out", args.out / "practice-stage.png"
    log_path.unlink(missing_ok=True)
    log = GameLog(log_path)
    shots = []

    def play_and_shoot(event):
        keys = answer_everything(event)
        if event.is_("row", "show") and event.fields.get("n") == "3" and not shots:
            # In the background, so the answer to this row is not held up.
            shots.append(subprocess.Popen(wine.screenshot_command(shot), env=wine.env))
        return keys

    with WineSession(dist=args.dist, work=args.out) as wine, open(out_path, "w") as out:
        print(f"demo: practice stage on display {wine.env['DISPLAY']}, log {log_path}")
        game = wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                          "--log", wine.windows_path(log_path), "--seed", args.seed, "--seconds", "120",
                          stdout=out)
        wine.find_window("process:GameApp.exe")
        ScriptedPlayer(wine, log, play_and_shoot).play(lambda: game.returncode is None, timeout=150)
        code = game.wait(10)
        for capture in shots:
            capture.wait(30)
    print(out_path.read_text().strip())
    if shots:
        print(f"demo: screenshot {shot}")
    return code


if __name__ == "__main__":
    sys.exit(main())
