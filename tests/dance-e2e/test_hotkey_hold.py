#!/usr/bin/env python3
"""F10 held as a keyboard holds it: key-down, then the keyboard repeating the
key (30 repeats a second after the repeat delay) until the key-up, with the
practice game in front. Each hold of a row switches F10 exactly once: on,
off, on, ... Every switch writes (on) or deletes (off) the arrow pictures in
the helper's private folder, so the file system's own notifications
(inotify) count the switches, however quickly they follow each other.

Cases (--case): "steady", two holds of 700 ms with a 200 ms repeat delay;
"loaded", four holds of 900 ms with a 250 ms repeat delay while the helper's
own process is stopped 45 ms and run 10 ms in turn, from its key-down until a
second after its key-up, so most hotkey polls come late and each finds the
key's "pressed since" bit set by a repeat."""

import ctypes
import dataclasses
import os
import pathlib
import shutil
import struct
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))

from dance_session import DanceSession, test_arguments  # noqa: E402
from loaded_pc import LoadedPc, helper_pid  # noqa: E402
from velmora_wine import WineSession  # noqa: E402

REPEATS_PER_SECOND = 30
IN_CREATE, IN_DELETE, IN_MOVED_TO = 0x100, 0x200, 0x80
SETTLE_SECONDS = 2  # a toggle action writes or deletes its pictures well within this
LOADED_AFTER_RELEASE_SECONDS = 1  # the late polls that see the key-up


@dataclasses.dataclass
class Case:
    hold_ms: int
    repeat_delay_ms: int
    holds: int
    loaded: tuple[int, int] | None  # the helper stopped, then run, so many ms in turn


CASES = {
    "steady": Case(hold_ms=700, repeat_delay_ms=200, holds=2, loaded=None),
    "loaded": Case(hold_ms=900, repeat_delay_ms=250, holds=4, loaded=(45, 10)),
}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


class FolderEvents:
    """Creations and deletions of files in one folder, from inotify."""

    def __init__(self, folder: pathlib.Path):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self.libc.inotify_add_watch(self.fd, str(folder).encode(), IN_CREATE | IN_DELETE | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")

    def take(self) -> list[tuple[str, str]]:
        """("created" or "deleted", file name) for every event since the last call."""
        events = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return events
            at = 0
            while at + 16 <= len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].split(b"\0", 1)[0].decode(errors="replace")
                events.append(("deleted" if mask & IN_DELETE else "created", name))
                at += 16 + length

    def close(self):
        os.close(self.fd)


def hold_f10(wine, case: Case):
    wine.focus("process:GameApp.exe")
    wine.input("keys", "--hold", str(case.hold_ms), "--repeat-delay", str(case.repeat_delay_ms),
               "--repeat-rate", str(REPEATS_PER_SECOND), "f10")


def main():
    args = test_arguments(__doc__, lambda parser: parser.add_argument("--case", choices=CASES, default="steady"))
    case = CASES[args.case]
    # The helper's temporary folder, with its private picture folder made
    # beforehand so it can be watched from the start.
    temp = args.work / "temp"
    shutil.rmtree(temp, ignore_errors=True)
    (temp / "Velmora").mkdir(parents=True)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home", temp) as dance:
        dance.start_game("pause 60000\n", "hold", seconds=70 + 5 * case.holds)
        dance.start_helper()
        time.sleep(1)  # the mode window's start-up (registration, hotkeys) settles
        pid = helper_pid(dance, wine.prefix) if case.loaded else None
        load = f", the helper stopped {case.loaded[0]} ms and run {case.loaded[1]} ms in turn" if case.loaded else ""
        events = FolderEvents(temp / "Velmora")
        try:
            for hold in range(1, case.holds + 1):
                switched = "on" if hold % 2 else "off"
                if case.loaded:
                    with LoadedPc(pid, *case.loaded):
                        hold_f10(wine, case)
                        time.sleep(LOADED_AFTER_RELEASE_SECONDS)
                else:
                    hold_f10(wine, case)
                time.sleep(SETTLE_SECONDS)
                seen = [(kind, name) for kind, name in events.take() if name == "1.bmp"]
                print(f"hold {hold}: {seen}")
                expected = [("created", "1.bmp")] if switched == "on" else [("deleted", "1.bmp")]
                check(seen == expected, f"F10 held {case.hold_ms} ms with the keyboard repeating it after "
                                        f"{case.repeat_delay_ms} ms{load} (hold {hold} of {case.holds}): "
                                        f"switched {switched} exactly once")
        finally:
            events.close()
    print("FAILED: " + "; ".join(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
