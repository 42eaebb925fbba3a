#!/usr/bin/env python3
"""End to end: the practice game runs a scenario under Wine, a scripted player
answers it through the input driver (some answers wrong or left out on
purpose), and the game's log shows every key with its virtual key, scan code
and extended flag; the summary counts match what the player did. The driver
presses as a person does: by the system's time stamps, no key goes down again
sooner than 100 ms after its release, though the player asks for 40 ms
between the keys of a row."""

import e2e_setup
from e2e_setup import check

from game_log import GameLog, parse_summary
from player import KEY_CODES, ScriptedPlayer, answer_everything
from velmora_wine import WineSession

# Scenario lines, how the player answers each (None: as it should), and the outcome.
PLAN = [
    ("start within 4000", None, ("prompts", "answered")),
    ("ready within 4000", None, ("prompts", "answered")),
    ("row left up right down within 4000", None, ("rows", "right")),
    ("row random 6 within 4000", None, ("rows", "right")),
    ("beat within 3000", None, ("beats", "hit")),
    ("beat within 700", [], ("beats", "missed")),
    ("row up up left left within 4000", None, ("rows", "right")),  # the same key twice in a row
    ("row up down within 4000", ["down"], ("rows", "wrong")),
    ("row right within 600", [], ("rows", "missed")),
    ("close within 4000", None, ("prompts", "answered")),
    ("hold on", None, None),
    ("start within 1200", ["f5"], ("prompts", "missed")),  # the F5 falls in the hold
    ("hold off", None, None),
    ("pause 300", ["f10"], None),  # a system key, only logged
]

# Set-1 scan codes of a standard keyboard, and which keys carry the extended prefix.
SCAN = {"left": 0x4B, "up": 0x48, "right": 0x4D, "down": 0x50, "space": 0x39, "return": 0x1C, "f5": 0x3F,
        "f10": 0x44}
EXTENDED = {"left", "up", "right", "down"}
SAME_KEY_GAP_MS = 100  # the least time between a key's release and its next press


def main():
    args = e2e_setup.arguments("GameApp.exe", "tools/velmora-input.exe", "tools/velmora-inspect.exe")
    scenario = args.work / "keys.scenario"
    scenario.write_text("".join(line + "\n" for line, _, _ in PLAN))
    log_path = args.work / "keys.log"
    log_path.unlink(missing_ok=True)
    out_path = args.work / "keys.out"

    answers = {number: answer for number, (_, answer, _) in enumerate(PLAN, start=1)}

    def policy(event):
        line = int(event.fields.get("line", "0"))
        if line not in answers:
            return None
        planned = answers[line]
        return answer_everything(event) if planned is None else planned

    with WineSession(dist=args.dist, work=args.work) as wine, open(out_path, "w") as out:
        game = wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                          "--log", wine.windows_path(log_path), "--seed", "11", "--seconds", "90", stdout=out)
        window = wine.find_window("process:GameApp.exe")
        check(window.outer[2] - window.outer[0] == 800 and window.outer[3] - window.outer[1] == 600,
              f"outer size is not 800 x 600: {window.outer}")
        log = GameLog(log_path)
        player = ScriptedPlayer(wine, log, policy)
        sent = player.play(lambda: game.returncode is None, timeout=90)
        check(game.wait(10) == 0, f"GameApp exited with {game.returncode}")

    # Every key the player sent arrives once down and once up, in order, as sent.
    sent_keys = [key for s in sent for key in s.keys]
    logged = log.keys()
    downs = [e for e in logged if e.is_("key", "down")]
    ups = [e for e in logged if e.is_("key", "up")]
    check([e.int("vk") for e in downs] == [KEY_CODES[k] for k in sent_keys],
          f"keys down {[e.fields['vk'] for e in downs]} differ from the keys sent {sent_keys}")
    check([e.int("vk") for e in ups] == [KEY_CODES[k] for k in sent_keys], "keys up differ from the keys sent")
    for name, event in zip(sent_keys + sent_keys, downs + ups):
        check(event.int("scan") == SCAN[name], f"{name}: scan {event.fields['scan']}, expected {SCAN[name]:#x}")
        check(event.fields["ext"] == ("1" if name in EXTENDED else "0"), f"{name}: extended flag {event.line}")
        check(event.fields["sys"] == ("1" if name == "f10" else "0"), f"{name}: system flag {event.line}")
        check(event.fields["repeat"] == "0", f"{name}: marked as a repeat: {event.line}")
    check(all(a.ms <= b.ms for a, b in zip(logged, logged[1:])), "key times go backwards")
    released, again = {}, []
    for event in logged:
        vk, tick = event.int("vk"), event.int("tick")
        if event.is_("key", "down") and vk in released:
            again.append((vk, (tick - released.pop(vk)) % 2**32))
        elif event.is_("key", "up"):
            released[vk] = tick
    check(all(gap >= SAME_KEY_GAP_MS for _, gap in again),
          f"a key pressed again sooner than {SAME_KEY_GAP_MS} ms after its release: "
          f"{[(hex(vk), gap) for vk, gap in again if gap < SAME_KEY_GAP_MS]}")

    # The summary counts what the plan says should have happened.
    expected = {"rows": {"right": 0, "wrong": 0, "missed": 0}, "beats": {"hit": 0, "missed": 0},
                "prompts": {"answered": 0, "missed": 0}, "keys": {"stray": 0, "held": 1}}
    for _, _, outcome in PLAN:
        if outcome:
            expected[outcome[0]][outcome[1]] += 1
    summary = log.summary()
    check(summary is not None, "no summary in the log")
    for group, counts in expected.items():
        for name, count in counts.items():
            check(summary[group][name] == count, f"summary {group} {name}={summary[group][name]}, expected {count}")
    answered = sum(counts[k] for counts, k in ((expected["rows"], "right"), (expected["beats"], "hit"),
                                                  (expected["prompts"], "answered")))
    check(0 < summary["reaction"]["mean"] <= summary["reaction"]["worst"] < 4000,
          f"reaction times out of range: {summary['reaction']}")
    printed = [line for line in out_path.read_text().splitlines() if line.startswith("summary")]
    check(len(printed) == 1 and parse_summary(printed[0]) == summary, f"printed summary differs: {printed}")
    print(f"ok: {len(sent_keys)} keys logged as sent; {answered} answers; {printed[0]}")


if __name__ == "__main__":
    main()
