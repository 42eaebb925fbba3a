#!/usr/bin/env python3
"""The helper playing the practice game under Wine, in one mode window
(--edition home or cafe): F10 with "自动打P" and "手动打P", F11 and F3, and
after every switch-off no worker thread left and no picture in the folder;
at last the program ended while F10 and F3 run. The build is the --dist
folder's (dist/x86_64 under Wine 64-bit, dist/i686 under 32-bit Wine).
With --temp NAME the helper's TEMP and TMP name a folder NAME in the work
folder (a name outside GBK: the pictures must still be written, found and
deleted). With --other-plugin another program's dm.dll is registered for the
class machine-wide, where Wine's COM looks: the helper plays arrows with its
own plug-in, and that registration is left as it was."""

import pathlib
import random
import shutil
import sys
import time

from dance_session import ARROWS, DanceSession, key_downs, test_arguments
from velmora_wine import WineSession, parse_fields, wait_until

failures = []
# Before a game's first row: the test chooses the beat (the mode window brought forward, the radio box
# clicked and read back) and presses F10 meanwhile, three times slower under emulation.
LEAD_MS = 5000


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def switched_off(dance, running, workers, what):
    """The toggle's `workers` threads are gone (the count drops from the
    `running` count taken while they ran) and the folder holds no picture."""
    try:
        wait_until(lambda: dance.worker_threads() <= running - workers, 10, "the workers to end")
    except Exception:
        pass
    now = dance.worker_threads()
    check(now <= running - workers, f"{what}: {workers} worker threads gone ({running} running, now {now})")
    check(dance.picture_files() == [], f"{what}: no picture left in the folder {dance.picture_files()}")


def pictures_written(dance, names, what):
    """Waits (bounded) for exactly these pictures in the private folder."""
    try:
        wait_until(lambda: [p.name for p in dance.picture_files()] == names, 10, "the pictures")
    except Exception:
        pass
    check([p.name for p in dance.picture_files()] == names, what)


def running_threads(dance, baseline, workers, what):
    """Counts the threads while the toggle is on; they include its workers."""
    running = dance.worker_threads()
    check(running >= baseline + workers, f"{what}: {workers} workers running ({baseline} before, {running} now)")
    return running


def arrow_play(dance, baseline):
    rng = random.Random(11)
    rows = 20
    scenario = f"pause {LEAD_MS}\n" + "".join(f"row random {rng.randint(1, 8)}\nbeat\npause 300\n" for _ in range(rows))
    log = dance.start_game(scenario, "arrows", seed=rng.randint(1, 1000))
    dance.choose_beat(True)
    dance.hotkey("f10")
    pictures_written(dance, ["1.bmp", "2.bmp", "3.bmp", "4.bmp"], "F10 on: 1-4.bmp written")
    summary = dance.game_summary(log)
    running = running_threads(dance, baseline, 2, "F10 on")
    dance.hotkey("f10")
    print("summary", summary)
    check(summary["rows"]["right"] == rows and summary["rows"]["wrong"] == 0, f"all {rows} rows right, in order")
    check(summary["beats"]["hit"] == rows, "every beat hit with 自动打P")
    gaps = []
    downs = [e for e in key_downs(log) if e.int("vk") in ARROWS]
    for earlier, later in zip(downs, downs[1:]):
        if later.ms - earlier.ms < 150:
            gaps.append(later.ms - earlier.ms)
    if gaps:
        print(f"measured: arrow keys of a row {min(gaps):.0f}-{max(gaps):.0f} ms apart, mean {sum(gaps) / len(gaps):.1f} ms")
    switched_off(dance, running, 2, "F10 off")


def manual_beats(dance, baseline):
    log = dance.start_game(f"pause {LEAD_MS}\nrow random 3\nbeat\nrow random 2\nbeat\npause 500\n", "manual",
                           seconds=20)
    dance.choose_beat(False)
    dance.hotkey("f10")
    summary = dance.game_summary(log)
    running = running_threads(dance, baseline, 1, "F10 on (手动打P)")
    dance.hotkey("f10")
    spaces = [e for e in key_downs(log) if e.int("vk") == 0x20]
    check(summary["rows"]["right"] == 2, "手动打P: rows still played")
    check(not spaces and summary["beats"]["hit"] == 0, "手动打P: no space pressed")
    switched_off(dance, running, 1, "F10 off (手动打P)")
    dance.choose_beat(True)


def key_repeat(dance, baseline):
    log = dance.start_game("pause 6000\n", "repeat", seconds=8)
    dance.hotkey("f11")
    wait_until(lambda: len(key_downs(log)) >= 50, 10, "repeated keys")
    running = running_threads(dance, baseline, 5, "F11 on")
    dance.hotkey("f11")
    off_at = key_downs(log)[-1].ms
    time.sleep(1)
    events = [e for e in log.events() if e.is_("key")]
    for vk in (0x26, 0x28, 0x25, 0x27, 0x20):
        downs = [e.ms for e in events if e.is_("key", "down") and e.int("vk") == vk]
        ups = [e.ms for e in events if e.is_("key", "up") and e.int("vk") == vk]
        check(len(downs) >= 3 and len(downs) == len(ups), f"F11 key {vk:#04x}: pressed and every press released")
        if len(downs) > 1:
            print(f"measured: key {vk:#04x} every {(downs[-1] - downs[0]) / (len(downs) - 1):.1f} ms")
        late = [t for t in downs if t > off_at + 150]
        check(not late, f"F11 key {vk:#04x}: nothing after switch-off but the press under way")
    dance.game_summary(log)
    switched_off(dance, running, 5, "F11 off")


def auto_start(dance, baseline):
    scenario = ("pause 1000\nclose\nready\nstart\nhold on\npause 300\nstart within 4000\npause 1500\nhold off\n"
                "pause 500\n")
    log = dance.start_game(scenario, "lobby", seconds=30)
    dance.hotkey("f3")
    pictures_written(dance, ["5.bmp", "6.bmp", "8.bmp"], "F3 on: 5, 6 and 8.bmp written")
    summary = dance.game_summary(log)
    running = running_threads(dance, baseline, 2, "F3 on")
    dance.hotkey("f3")
    print("summary", summary)
    # The last start prompt stands while the hold pixel is 0 and goes unanswered.
    check(summary["prompts"]["answered"] == 3 and summary["prompts"]["missed"] == 1,
          "F3: close, ready and start answered; the start shown during the hold is not")
    check(summary["keys"]["held"] == 0 and summary["keys"]["stray"] == 0, "F3: nothing pressed while the hold pixel is 0")
    switched_off(dance, running, 2, "F3 off")


def program_end(dance, baseline):
    """The program ended (its start window closed) while F10 and F3 run: it
    ends on its own, leaving no key down and no picture."""
    dance.start_game("pause 20000\n", "end", seconds=30)
    dance.hotkey("f10")
    dance.hotkey("f3")
    pictures_written(dance, ["1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp", "6.bmp", "8.bmp"],
                     "F10 and F3 on: their pictures written")
    running_threads(dance, baseline, 4, "F10 and F3 on")
    code = dance.end_helper()
    check(code == 0, f"program end with F10 and F3 on: exit code {code}")
    keys = (0x25, 0x26, 0x27, 0x28, 0x20, 0x0D, 0x74)
    check(dance.wine.keys_down(keys) == [], "program end: no key left down")
    check(dance.picture_files() == [], f"program end: no picture left in the folder {dance.picture_files()}")


CLASS_ID = "{26037A0E-7CBD-4FFF-9C63-56F2D0770214}"
MACHINE_SERVER_KEY = rf"HKLM\Software\Classes\CLSID\{CLASS_ID}\InprocServer32"
USER_CLASS_KEY = rf"HKCU\Software\Classes\CLSID\{CLASS_ID}"


def registry_default(wine, key):
    result = wine.run("reg", "query", key, "/ve")
    found = [line.split("REG_SZ", 1)[1].strip() for line in result.stdout.splitlines() if "REG_SZ" in line]
    return found[0] if result.returncode == 0 and found else None


def register_other_plugin(wine, work):
    """Another program's dm.dll (a copy of ours in its own folder), registered machine-wide."""
    folder = work / "other tool"
    folder.mkdir(exist_ok=True)
    shutil.copy(wine.dist / "dm.dll", folder / "dm.dll")
    path = wine.windows_path(folder / "dm.dll")
    wine.run("reg", "delete", USER_CLASS_KEY, "/f")
    wine.run("reg", "add", MACHINE_SERVER_KEY, "/ve", "/d", path, "/f")
    check(registry_default(wine, MACHINE_SERVER_KEY) == path, f"the other program's dm.dll registered: {path}")
    return path


def other_plugin_left_alone(dance, other):
    """After the helper played: it used the dm.dll beside it, and its registration (started at the
    mode window's opening, and once more here) left the other program's as it was."""
    modules = [parse_fields(line).get("path", "").lower()
               for line in dance.wine.inspect("modules", "process:Velmora.exe")]
    ours = dance.wine.windows_path(dance.helper_dist / "dm.dll").lower()
    check(ours in modules, f"the helper loaded the dm.dll beside it ({ours})")
    check(other.lower() not in modules, f"the helper did not load the registered {other}")
    code = dance.wine.run("regsvr32", "/s", dance.wine.windows_path(dance.helper_dist / "dm.dll")).returncode
    check(code != 0, f"regsvr32 of the helper's dm.dll says it did not register (exit code {code})")
    check(registry_default(dance.wine, MACHINE_SERVER_KEY) == other, "the machine-wide registration unchanged")
    check(registry_default(dance.wine, USER_CLASS_KEY + r"\InprocServer32") is None, "nothing registered per user")
    dance.wine.run("reg", "delete", MACHINE_SERVER_KEY.rsplit("\\", 1)[0], "/f")


def main():
    def more(parser):
        parser.add_argument("--edition", choices=("home", "cafe"), required=True)
        parser.add_argument("--temp", help="name of the helper's temporary folder, made in the work folder")
        parser.add_argument("--other-plugin", action="store_true",
                            help="another program's dm.dll registered for the class; arrow play only")
    args = test_arguments(__doc__, more)
    temp = None
    if args.temp:
        temp = args.work / args.temp
        shutil.rmtree(temp, ignore_errors=True)
        temp.mkdir()
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, args.edition, temp) as dance:
        other = register_other_plugin(wine, args.work) if args.other_plugin else None
        dance.start_game("pause 2000\n", "warmup", seconds=3)
        dance.start_helper()
        time.sleep(1)  # the mode window's start-up (registration, hotkeys) settles
        baseline = dance.worker_threads()
        print(f"{args.edition}: helper running with {baseline} threads"
              + (f", temporary folder {temp}" if temp else ""))
        if other:
            arrow_play(dance, baseline)
            other_plugin_left_alone(dance, other)
        else:
            for step in (arrow_play, manual_beats, key_repeat, auto_start, program_end):
                step(dance, baseline)
        wine.screenshot(args.work / "end.png")
    print("FAILED: " + "; ".join(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
    sys.exit(main())
