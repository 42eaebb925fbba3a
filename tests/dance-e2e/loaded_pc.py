"""A loaded PC for the helper under Wine: its Linux process found in the
session's prefix, and stopped and run in turn (SIGSTOP / SIGCONT) as a weak
or busy PC gives a program a slice of a processor. Used by the play
benchmark and by the end-to-end tests that play on such a PC.

    with LoadedPc(helper_pid(dance, wine.prefix), stop_ms=45, run_ms=10):
        ...
"""

from __future__ import annotations

import os
import pathlib
import signal
import threading
import time


def processes(name: str, prefix: pathlib.Path | None = None) -> list[int]:
    """Linux processes of the program `name` (a Windows program's path comes first on its
    process's command line under Wine; case does not count) and, with `prefix`, that run in that
    Wine prefix."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            program = (entry / "cmdline").read_bytes().split(b"\0", 1)[0].decode(errors="replace")
            if program.replace("\\", "/").rsplit("/", 1)[-1].lower() != name.lower():
                continue
            if prefix is not None:
                environ = (entry / "environ").read_bytes().split(b"\0")
                if f"WINEPREFIX={prefix}".encode() not in environ:
                    continue
        except OSError:
            continue
        found.append(int(entry.name))
    return found


def helper_pid(dance, prefix: pathlib.Path) -> int:
    """The Linux process of the helper the session started. Wine runs a Windows program in the
    process it was started as; a helper started through cmd (to give it another temporary folder)
    runs in a process of its own, the one Velmora.exe in the prefix, which the session holds locked,
    so no other run's helper is in it."""
    pid = dance.helper.process.pid
    found = processes("Velmora.exe", prefix)
    if pid in found:
        return pid
    if len(found) != 1:
        raise RuntimeError(f"{len(found)} Velmora.exe processes in {prefix} (process {pid} started): {found}")
    return found[0]


class LoadedPc:
    """Stops and runs one process in turn, `stop_ms` stopped and `run_ms` running, from a thread of
    its own while the block runs; always leaves it running."""

    def __init__(self, pid: int, stop_ms: int, run_ms: int):
        self.pid, self.stop_ms, self.run_ms = pid, stop_ms, run_ms
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        try:
            while not self.done.is_set():
                os.kill(self.pid, signal.SIGSTOP)
                time.sleep(self.stop_ms / 1000)
                os.kill(self.pid, signal.SIGCONT)
                time.sleep(self.run_ms / 1000)
        except ProcessLookupError:
            pass
        finally:
            try:
                os.kill(self.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.done.set()
        self.thread.join()
