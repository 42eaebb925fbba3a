#!/usr/bin/env python3
"""make demo: Velmora.exe plays the practice game under Wine. Opens the home
edition (舞蹈功能家庭版) through the start window, chooses 自动打P, switches
F10 and F3 on, lets a random scenario of rows and beats run, then the lobby's
close mark, ready caption and start button in turn, which F3 answers. Prints
what the game counted in plain words (rows, beats and prompts apart, each
with how fast it was answered), saves screenshots under build/demo (one taken
while a row of arrows shows, the helper held still for it), and ends with one
verdict line: the edition and toggles, and all right or what was not."""

import argparse
import os
import pathlib
import signal
import random
import subprocess
import sys

from dance_session import DanceSession
from velmora_wine import HELPER_AND_GAME, REPO, WineSession, require_dist, wait_until

sys.path.insert(0, str(REPO / "tests" / "soak-e2e"))
from soak import linux_pid  # noqa: E402

ROWS = 12
PROMPTS = ("close", "ready", "start")
PLAYED = "home edition (舞蹈功能家庭版), F10 with 自动打P (arrows and beats) and F3 (ready and start)"


def reactions(log, *words, skip=()):
    """The game's reaction times (shown to first key) of the events `words`, leaving out rows in `skip`."""
    return [float(e.fields["reaction"]) for e in log.find(lambda e: e.is_(*words))
            if "reaction" in e.fields and e.int("n") not in skip]


def timing(values):
    return f"{sum(values) / len(values):.0f} ms on average, {max(values):.0f} ms at worst" if values else "none"


def shoot_a_row(wine, log, helper_pid, shot):
    """Holds the helper still between a beat and the next row, so the screenshot shows that row's arrows
    before they are played; returns the row's number, or None when every try came too late."""
    for beat in range(3, ROWS):
        wait_until(lambda: log.find(lambda e: e.is_("beat") and e.fields.get("n") == str(beat)
                                    and (e.is_("beat", "hit") or e.is_("beat", "missed"))), 60, f"beat {beat}")
        os.kill(helper_pid, signal.SIGSTOP)
        try:
            row = beat + 1
            wait_until(lambda: log.find(lambda e: e.is_("row", "painted") and e.int("n") == row), 30, f"row {row}")
            if log.find(lambda e: e.is_("row") and not e.is_("row", "painted") and not e.is_("row", "show")
                       and e.int("n") == row):
                continue  # answered before the helper stopped: try the next row
            subprocess.run(["import", "-window", "root", str(shot)], env=wine.env, check=False)
            return row
        finally:
            os.kill(helper_pid, signal.SIGCONT)
    return None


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
    scenario = "pause 2000\n" + "".join(f"row random {rng.randint(1, 8)}\nbeat\npause 200\n" for _ in range(ROWS))
    # Between games: the lobby's prompts in turn, for F3.
    scenario += "pause 1000\n" + "".join(f"{prompt} within 10000\npause 800\n" for prompt in PROMPTS)
    shot, lobby_shot = args.out / "helper-playing.png", args.out / "helper-lobby.png"
    with WineSession(dist=args.dist, work=args.out) as wine, DanceSession(wine, args.out, "home") as dance:
        print(f"demo: the helper ({args.dist.name} build) and the practice game on display {wine.env['DISPLAY']}")
        dance.start_helper()
        dance.choose_beat(True)
        log = dance.start_game(scenario, "demo", seed=args.seed)
        dance.hotkey("f10")
        dance.hotkey("f3")
        shot_row = shoot_a_row(wine, log, linux_pid("Velmora.exe", wine.prefix), shot)
        wait_until(lambda: log.find(lambda e: e.is_("prompt", "show") and e.fields.get("kind") == "ready"), 120,
                   "the ready caption")
        subprocess.run(["import", "-window", "root", str(lobby_shot)], env=wine.env, check=False)
        summary = dance.game_summary(log)
        dance.hotkey("f10")
        dance.hotkey("f3")
    rows, beats, lobby, keys = summary["rows"], summary["beats"], summary["prompts"], summary["keys"]
    skip = (shot_row,) if shot_row else ()
    print(f"rows of arrows:  {rows['right']:.0f} of {ROWS} played right, {rows['wrong']:.0f} with a wrong key, "
          f"{rows['missed']:.0f} not played in time; from a row shown to its first key "
          f"{timing(reactions(log, 'row', 'right', skip=skip))}"
          + (f" (row {shot_row} left out: the helper was held still for the screenshot)" if shot_row else ""))
    print(f"beats:           {beats['hit']:.0f} of {ROWS} hit, {beats['missed']:.0f} missed; from the beat shown to "
          f"the space key {timing(reactions(log, 'beat', 'hit'))}")
    answered = [e.fields.get("kind") for e in log.find(lambda e: e.is_("prompt", "answered"))]
    print(f"lobby prompts:   {lobby['answered']:.0f} of {len(PROMPTS)} answered by F3 ({', '.join(answered) or 'none'}), "
          f"{lobby['missed']:.0f} missed; from a prompt shown to its key {timing(reactions(log, 'prompt', 'answered'))}"
          f" (F3 rests on purpose after a key, 2 s after the close mark's Enter and 1 s after the ready caption's"
          f" F5: a prompt shown sooner waits)")
    print(f"other keys:      {keys['stray']:.0f} stray (keys the game got that answered nothing on the screen), "
          f"{keys['held']:.0f} held (keys still down when the game ended)")
    print(f"screenshots:     {shot if shot_row else '(no row could be caught: none)'} and {lobby_shot}")
    problems = []
    if rows["right"] != ROWS:
        problems.append(f"{ROWS - rows['right']:.0f} of {ROWS} rows not played right")
    if beats["missed"] or beats["hit"] != ROWS:
        problems.append(f"{beats['missed']:.0f} beats missed")
    if lobby["answered"] != len(PROMPTS):
        problems.append(f"{len(PROMPTS) - lobby['answered']:.0f} of {len(PROMPTS)} prompts not answered")
    if keys["stray"] or keys["held"]:
        problems.append(f"{keys['stray']:.0f} stray and {keys['held']:.0f} held keys")
    if not shot_row:
        problems.append("no screenshot of a row before it was played")
    print(f"demo: {PLAYED}: " + ("all right" if not problems else "NOT all right: " + "; ".join(problems)))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
