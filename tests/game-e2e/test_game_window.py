#!/usr/bin/env python3
"""End to end under Wine: velmora-game-e2e.exe (the game lookup, focus, key
input and precise wait code built as a Windows program) finds the practice
game's window by process name, raises it topmost without moving it, leaves
it behind while a window of its own is in front, takes the foreground when
asked to and presses keys into the game; the
game's key log shows each key with the right virtual key, scan code and
extended flag. Then a benchmark line: the measured jitter of PreciseWait(50)."""

import argparse
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from game_log import GameLog  # noqa: E402
from velmora_wine import WineSession, parse_fields, require_dist, wait_until  # noqa: E402

SENT = [0x0D, 0x74, 0x26, 0x28, 0x25, 0x27, 0x20]
EXTENDED = {0x74, 0x26, 0x28, 0x25, 0x27}
REPEATED = 0x41  # the key-repeat loop's key
TOOL = "tools/velmora-game-e2e.exe"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run_tool(wine, dist, *words):
    result = wine.run(dist / TOOL, *words, timeout=120)
    print(result.stdout, end="")
    check(result.returncode == 0, f"{TOOL} {' '.join(words)} ended with {result.returncode}: {result.stderr}")
    lines = {}
    for line in result.stdout.splitlines():
        word, _, rest = line.partition(" ")
        lines.setdefault(word, []).append(parse_fields(rest))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "game-e2e")
    args = parser.parse_args()
    require_dist(args.dist, "GameApp.exe", TOOL, "tools/velmora-inspect.exe")
    args.work.mkdir(parents=True, exist_ok=True)
    scenario = args.work / "quiet.scenario"
    scenario.write_text("pause 60000\n")
    log_path = args.work / "game.log"
    log_path.unlink(missing_ok=True)

    with WineSession(dist=args.dist, work=args.work) as wine:
        wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                   "--log", wine.windows_path(log_path), "--seconds", "90", "--at", "120,90")
        seen = wine.find_window("process:GameApp.exe")
        out = run_tool(wine, args.dist, "focus-keys")

        found = out["found"][0]
        check(int(found["hwnd"], 16) == int(seen.hwnd, 16), f"found {found['hwnd']}, the game's window is {seen.hwnd}")
        check(int(found["pid"]) == seen.pid, "the window found is not the game's process")
        check(found["same_as_upper_case"] == "1", "GAMEAPP.EXE found another window")
        check(found["absent"] == "-1" and found["all_empty"] == "0", f"absent/all-empty lookups: {found}")

        before, topmost = out["before"][0], out["topmost"][0]
        check(before["foreground_is_own"] == "1", "the test window did not hold the foreground first")
        check(before["game_topmost"] == "0", "the game was topmost before SetTopmost")
        check(topmost["game_topmost"] == "1", "SetTopmost did not set WS_EX_TOPMOST")
        check(topmost["rect"] == before["rect"], f"SetTopmost moved the window: {before['rect']} -> {topmost['rect']}")

        foreground = out["foreground"][0]
        check(foreground["foreground_is_game"] == "1", "ForceForeground did not make the game the foreground window")
        check(foreground["result"] == "1", "ForceForeground reported failure")
        game_in_front = out["game-in-front"][0]
        check(game_in_front["brought"] == "0",
              f"the game, already in front, was brought forward again: {game_in_front}")

        scan = {int(s["vk"], 16): int(s["scan"], 16) for s in out["sent"]}
        log = GameLog(log_path)
        wanted = 2 * len(SENT)
        keys = wait_until(lambda: [e for e in log.keys() if int(e.fields["vk"], 16) in SENT][:wanted]
                          if len([e for e in log.keys() if int(e.fields["vk"], 16) in SENT]) >= wanted else None,
                          timeout=10, what="the key events in the game's log")
        got = [(e.words[1], int(e.fields["vk"], 16), int(e.fields["scan"], 16), e.fields["ext"]) for e in keys]
        expected = [(edge, vk, scan[vk], "1" if vk in EXTENDED else "0") for vk in SENT for edge in ("down", "up")]
        check(got == expected, f"the game received {got}, expected {expected}")

        repeated = [e.words[1] for e in log.keys() if int(e.fields["vk"], 16) == REPEATED]
        check(len(repeated) >= 4 and repeated[0] == "down" and repeated[-1] == "up",
              f"key-repeat presses: {repeated}")
        check(repeated == ["down", "up"] * (len(repeated) // 2), f"key-repeat presses not in pairs: {repeated}")

        # Printed, not judged: timing under Wine on a shared machine varies.
        run_tool(wine, args.dist, "wait-bench", "40")
    print("e2e_game_window: ok")


if __name__ == "__main__":
    main()
