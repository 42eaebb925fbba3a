#!/usr/bin/env python3
"""The helper is in the user's input path only while F3 reads the input
record: its raw-input registration is made when the F3 loop starts and
removed when it ends. F3 is switched on and off 20 times with the practice
game in front; the runtime's trace (VELMORA_TRACE) must show one
registration per switch-on, its removal before F3's pictures are deleted at
each switch-off, nothing registered before the first switch-on, and no
input hook ever."""

import sys

from dance_session import DanceSession, test_arguments
from velmora_wine import WineSession, wait_until

SWITCHES = 20
REGISTERED = "user input registered"
UNREGISTERED = "user input unregistered"


def trace_lines(trace):
    return trace.read_text(encoding="utf-8", errors="replace").splitlines() if trace.exists() else []


def count(trace, line):
    return sum(1 for seen in trace_lines(trace) if seen == line)


def main():
    args = test_arguments(__doc__)
    trace = args.work / "trace.txt"
    trace.unlink(missing_ok=True)
    with WineSession(dist=args.dist, work=args.work) as wine, DanceSession(wine, args.work, "home") as dance:
        wine.env["VELMORA_TRACE"] = wine.windows_path(trace)
        dance.start_game("pause 600000\n", "no-prompt", seconds=900)
        dance.start_helper()
        wait_until(lambda: "image started" in trace_lines(trace), 20, "the helper's trace")
        if count(trace, REGISTERED) != 0:
            raise AssertionError("the input record was registered before F3 was switched on")
        for n in range(1, SWITCHES + 1):
            dance.hotkey("f3")
            wait_until(lambda: len(dance.picture_files()) == 3, 15, f"F3 on ({n}): the prompt pictures written")
            wait_until(lambda: count(trace, REGISTERED) == n, 10, f"the registration of F3's loop ({n})")
            if count(trace, UNREGISTERED) != n - 1:
                raise AssertionError(f"switch-on {n}: {count(trace, UNREGISTERED)} removals")
            dance.hotkey("f3")
            wait_until(lambda: not dance.picture_files(), 15, f"F3 off ({n}): the prompt pictures removed")
            # The loop ends before its toggle deletes the pictures, and the
            # registration goes with the loop.
            removed = count(trace, UNREGISTERED)
            if removed != n or count(trace, REGISTERED) != n:
                raise AssertionError(f"switch-off {n}: {count(trace, REGISTERED)} registrations, {removed} removals")
        lines = [line for line in trace_lines(trace) if line in (REGISTERED, UNREGISTERED)]
        if lines != [REGISTERED, UNREGISTERED] * SWITCHES:
            raise AssertionError(f"registrations and removals out of turn: {lines}")
        hooks = [line for line in trace_lines(trace) if "hook" in line]
        if hooks:
            raise AssertionError(f"input hooks in the trace: {hooks}")
        dance.end_helper()
    print(f"F3 switched on and off {SWITCHES} times: the input record registered exactly while its loop ran")
    return 0


if __name__ == "__main__":
    sys.exit(main())
