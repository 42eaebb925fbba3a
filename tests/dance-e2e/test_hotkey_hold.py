#!/usr/bin/env python3
"""F10 held as a keyboard holds it: key-down, then the keyboard repeating the
key (repeat delay 200 ms, 30 repeats a second) until the key-up 700 ms after
the first key-down, with the practice game in front. Each of two holds in a
row switches F10 exactly once: on, then off. Every switch writes (on) or
deletes (off) the arrow pictures in the helper's private folder, so the
file system's own notifications (inotify) count the switches, however
quickly they follow each other."""

import ctypes
import os
import pathlib
import shutil
import struct
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))

from dance_session import DanceSession, test_arguments  # noqa: E402
from velmora_wine import WineSession  # noqa: E402

HOLD_MS, REPEAT_DELAY_MS, REPEATS_PER_SECOND = 700, 200, 30
IN_CREATE, IN_DELETE, IN_MOVED_TO = 0x100, 0x200, 0x80
SETTLE_SECONDS = 2  # a toggle action writes or deletes its pictures well within this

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


def hold_f10(wine):
    wine.focus("process:GameApp.exe")
    wine.input("keys", "--hold", str(HOLD_MS), "--repeat-delay", str(REPEAT_DELAY_MS),
               "--repeat-rate", str(REPEATS_PER_SECOND), "f10")


def main():
    args = test_arguments(__doc__)
    # The helper's temporary folder, with its private picture folder made
    # beforehand so it can be watched from the start.
    temp = args.work / "temp"
    shutil.rmtree(temp, ignore_errors=True)
    (temp / "Velmora").mkdir(parents=True)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home", temp) as dance:
        dance.start_game("pause 60000\n", "hold", seconds=70)
        dance.start_helper()
        time.sleep(1)  # the mode window's start-up (registration, hotkeys) settles
        events = FolderEvents(temp / "Velmora")
        try:
            for hold, switched in ((1, "on"), (2, "off")):
                hold_f10(wine)
                time.sleep(SETTLE_SECONDS)
                seen = [(kind, name) for kind, name in events.take() if name == "1.bmp"]
                print(f"hold {hold}: {seen}")
                expected = [("created", "1.bmp")] if switched == "on" else [("deleted", "1.bmp")]
                check(seen == expected, f"F10 held {HOLD_MS} ms with the keyboard repeating it "
                                        f"(hold {hold}): switched {switched} exactly once")
        finally:
            events.close()
    print("FAILED: " + "; ".join(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
