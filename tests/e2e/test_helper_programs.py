#!/usr/bin/env python3
"""End to end: the inspector and the input driver against a program with
ordinary controls and a message box: Wine's own notepad, asked to open a file
that does not exist. The inspector returns the message box's text and
presses its default button, lists the editor's controls, and reads back what
the input driver typed; closing the window ends the program."""

import e2e_setup
from e2e_setup import check

from velmora_wine import WineSession, wait_until


def main():
    args = e2e_setup.arguments("tools/velmora-input.exe", "tools/velmora-inspect.exe")
    missing = args.work / "no-such-file.txt"
    missing.unlink(missing_ok=True)
    with WineSession(dist=args.dist, work=args.work) as wine:
        notepad = wine.start("notepad", wine.windows_path(missing))
        message = wine.dismiss_message(timeout=20, process="notepad.exe")
        check("no-such-file.txt" in message["text"] and "\n" in message["text"],
              f"message box text not read in full: {message}")
        check(message["button"] != "", f"no default button pressed: {message}")
        editor = wait_until(lambda: next((w for w in wine.find_windows("process:notepad.exe")
                                          if "Notepad" in w.title), None), 10, "the editor window")
        target = "hwnd:" + editor.hwnd
        check(any(c["class"] == "Edit" for c in wine.controls(target)), "no Edit control listed")
        wine.send_keys(["h", "i", "space", "5"], to=target)
        # The editor takes the keys from its queue after they were sent: wait for all of them.
        def typed():
            return next((c for c in wine.controls(target) if c["class"] == "Edit" and c["text"]), None)
        try:
            edit = wait_until(lambda: (lambda c: c if c and c["text"] == "hi 5" else None)(typed()), 5,
                              "the typed text")
        except TimeoutError as error:
            raise AssertionError(f"the editor holds {(typed() or {}).get('text')!r} ({error})") from None
        left, top, right, bottom = edit["rect"]
        check(editor.client[0] <= left < right <= editor.client[2] and editor.client[1] <= top < bottom,
              f"the Edit control {edit['rect']} lies outside the client area {editor.client}")
        wine.close_window(target)
        wine.dismiss_message(timeout=10, process="notepad.exe", button="No")  # do not save the changes
        check(notepad.wait(15) == 0, f"notepad ended with {notepad.returncode}")
    print(f"ok: {message['text']!r} dismissed with {message['button']!r}; typed text read back")


if __name__ == "__main__":
    main()
