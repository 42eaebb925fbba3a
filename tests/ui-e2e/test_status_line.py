#!/usr/bin/env python3
"""End to end under Wine: the mode window's status line says what stands in
the way, read through the window's controls and seen on the screen.

At 96 DPI, with the home window: F10 with no game shows the sentence that
names the game's process (and the label reads it back); the game started,
the line goes. The picture folder replaced by a file while the helper runs:
F3 cannot write its pictures and the line says so (the trace names the
failed write); the file gone, the next F3 makes the folder again and writes
the pictures. At 96 and 144 DPI, with F10 on and the practice game running,
the game maximised, then resized, brings the sentence saying so and what to
do, and the game back at its size clears it. Then the sentences Wine cannot bring about (the game running as
administrator or refusing to be looked at, the game stretched by the
system's scaling: Wine neither enforces privilege isolation nor stretches
windows) are set on the line from outside, as any label's text can be, and
shown. At 96 and 144 DPI every sentence fits the line and stands out from
it as the other labels do (contrast at least 4.5), measured on captures with
and without the text; a screenshot of each goes to the work folder. Skips
(exit 77) when dist/x86_64 or the planted registration tool is missing."""
import math
import pathlib
import re
import shutil
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import velmora_wine  # noqa: E402
from velmora_wine import WineSession, wait_until  # noqa: E402
from app_folder import app_folder_from_arguments, end_program  # noqa: E402
from test_window_scale import MIN_CONTRAST, colorref_rgb, contrast, scale  # noqa: E402

START_TITLE = "qqVelmora舞蹈全P"
HOME_BUTTON, HOME_SIZE = "舞蹈功能家庭版", (330, 258)
STATUS_COLOUR = 0x00000090  # forms/home.form, 状态栏
LOBBY = ("5.bmp", "6.bmp", "8.bmp")
SAME_KEY_GAP_S = 0.2  # a person releases a key well before pressing it again


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def sentences():
    """The status line's sentences as forms/shared.form sets them, "%" filled in as the helper does."""
    found = dict(re.findall(r'^set (Status\w+) "(.*)"$', (REPO / "forms" / "shared.form").read_text("utf-8"), re.M))
    return {"no_game": found["StatusNoGame"].replace("%", "GameApp.exe", 1),
            "elevated": found["StatusGameElevated"],
            "process_refused": found["StatusGameProcessRefused"],
            "stretched": found["StatusGameStretched"].replace("%", "150%", 1),
            "maximised": found["StatusGameMaximised"],
            "fullscreen": found["StatusGameFullScreen"],
            "resized": found["StatusGameResized"],
            "pictures": found["StatusPicturesUnwritable"]}


class StatusLine:
    def __init__(self, wine: WineSession, work: pathlib.Path, app: pathlib.Path, dpi: int):
        self.wine, self.work, self.dpi = wine, work, dpi
        self.trace = work / f"trace_{dpi}.txt"
        self.trace.unlink(missing_ok=True)
        wine.env["VELMORA_TRACE"] = wine.windows_path(self.trace)
        self.program = wine.start(app / "Velmora.exe")
        start = self.start = wine.find_window("title:" + START_TITLE, timeout=30)
        button = next(c for c in wine.controls("hwnd:" + start.hwnd) if c["text"] == HOME_BUTTON)
        wine.click((button["rect"][0] + button["rect"][2]) // 2, (button["rect"][1] + button["rect"][3]) // 2)
        size = tuple(scale(v, dpi) for v in HOME_SIZE)
        self.window = wait_until(lambda: next((w for w in wine.find_windows("process:Velmora.exe")
                                               if (w.outer[2] - w.outer[0], w.outer[3] - w.outer[1]) == size),
                                              None), 20, "the home window")
        self.target = "hwnd:" + self.window.hwnd
        self.released = {}

    def label(self):
        """The status line's label: the window's last unit (its child-window id is the highest)."""
        label = max(self.wine.controls(self.target), key=lambda c: int(c["id"]))
        check(label["class"] == "VelmoraTransparentLabel", f"the last control: {label}")
        return label

    def strip(self):
        """The strip that holds the label: the unit before it."""
        label_id = int(self.label()["id"])
        return next(c for c in self.wine.controls(self.target) if int(c["id"]) == label_id - 1)

    def shown(self):
        """The sentence the user sees: the label's text while it is visible, "" while it is hidden."""
        label = self.label()
        return label["text"] if label["visible"] == "1" else ""

    def wait_for(self, sentence, what, timeout=10):
        try:
            wait_until(lambda: self.shown() == sentence, timeout, what)
        except TimeoutError:
            self.wine.screenshot(self.work / f"status_not_{self.dpi}dpi.png")
            raise AssertionError(f"{what}: the line shows {self.shown()!r}, expected {sentence!r}") from None

    def toggles(self):
        """F10, F11 and F3 by their boxes, top to bottom, and whether each is checked (BM_GETCHECK)."""
        side = scale(15, self.dpi)
        boxes = sorted((c for c in self.wine.controls(self.target) if c["class"] == "Button"
                        and c["rect"][2] - c["rect"][0] == side and c["rect"][3] - c["rect"][1] == side),
                       key=lambda c: c["rect"][1])
        check(len(boxes) == 3, f"toggle boxes: {boxes}")
        return {key: box.get("checked") == "1" for key, box in zip(("f10", "f11", "f3"), boxes)}

    def switch(self, key, on):
        """Presses a toggle's key as a person does (released a while before it goes down again) and waits
        for the toggle to show the new state."""
        gap = time.monotonic() - self.released.get(key, 0.0)
        if gap < SAME_KEY_GAP_S:
            time.sleep(SAME_KEY_GAP_S - gap)
        self.wine.send_keys([key], hold_ms=250)
        self.released[key] = time.monotonic()
        wait_until(lambda: self.toggles()[key] == on, 10, f"{key} switched {'on' if on else 'off'}")

    def set_from_outside(self, sentence):
        """Shows a sentence on the line as the helper would, through the label's text and the strip."""
        self.wine.inspect("settext", "hwnd:" + self.label()["hwnd"], sentence)
        self.wine.inspect("show", "hwnd:" + self.strip()["hwnd"], "1" if sentence else "0")
        self.wait_for(sentence, "the sentence set from outside")

    def check_readable(self, name):
        """The sentence fits the line's box and stands out from the strip as the other labels do."""
        label = self.label()
        rect = label["rect"]
        fit = next(velmora_wine.parse_fields(line) for line in self.wine.inspect("textfit", self.target, str(self.dpi))
                   if velmora_wine.parse_fields(line)["hwnd"] == label["hwnd"])
        box = [int(v) for v in fit["box"].split(",")]
        extent = [int(v) for v in fit["extent"].split(",")]
        lines = math.ceil(extent[0] / box[0])
        check(lines * extent[1] <= box[1], f"{name} at {self.dpi} DPI: {lines} lines of {extent[1]} in {box}")
        self.wine.screenshot(self.work / f"status_{name}_{self.dpi}dpi.png")
        with_text = self.wine.capture(rect, self.work / "with_text.bmp")
        self.wine.inspect("show", "hwnd:" + label["hwnd"], "0")
        try:
            beneath = wait_until(lambda: (lambda b: b if b.rows != with_text.rows else None)(
                self.wine.capture(rect, self.work / "beneath.bmp")), 10, "the strip without the text")
        finally:
            self.wine.inspect("show", "hwnd:" + label["hwnd"], "1")
        text = colorref_rgb(STATUS_COLOUR)
        text_pixels, worst = 0, float("inf")
        for y in range(beneath.height):
            for x in range(beneath.width):
                worst = min(worst, contrast(text, beneath.at(x, y)))
                text_pixels += with_text.at(x, y) != beneath.at(x, y)
        print(f"{self.dpi} DPI {name}: {lines} line(s), {text_pixels} text pixels, contrast at least {worst:.2f}")
        check(text_pixels > 50, f"{name} at {self.dpi} DPI: no text drawn")
        check(worst >= MIN_CONTRAST, f"{name} at {self.dpi} DPI: contrast {worst:.2f} below {MIN_CONTRAST}")

    def end(self):
        check(end_program(self.wine, self.start.hwnd, self.program) == 0, "the helper did not end cleanly")

    def picture_folder(self):
        found = sorted((self.wine.prefix / "drive_c").glob("users/*/**/Temp/Velmora"))
        check(len(found) == 1, f"picture folders: {found}")
        return found[0]


def real_sentences(wine, work, app, said):
    """What Wine can bring about, for real: no game, then pictures that cannot be written."""
    line = StatusLine(wine, work, app, 96)
    check(line.shown() == "", f"the line at the start: {line.shown()!r}")
    line.switch("f10", True)
    line.wait_for(said["no_game"], "F10 with no game")
    line.check_readable("no_game")

    game = wine.start(wine.dist / "GameApp.exe", "--at", "420,40", "--seconds", "600")
    wine.find_window("process:GameApp.exe")
    line.wait_for("", "the game found", timeout=10)

    # A cleaner takes the picture folder and something puts a file in its place.
    folder = line.picture_folder()
    shutil.rmtree(folder)
    folder.write_bytes(b"")
    line.switch("f3", True)
    line.wait_for(said["pictures"], "F3 with no way to write its pictures")
    line.check_readable("pictures")
    failed = [row for row in line.trace.read_text("utf-8").splitlines() if row.startswith("write failed: ")]
    check(any(row.endswith(")") and "5.bmp" in row for row in failed), f"the trace: {failed}")
    line.switch("f3", False)
    line.wait_for("", "F3 off: the pictures no longer needed")

    folder.unlink()  # gone altogether: made again before the next pictures
    line.switch("f3", True)
    wait_until(lambda: folder.is_dir() and all((folder / name).exists() for name in LOBBY), 10,
               "the lobby pictures written again")
    check(line.shown() == "", f"F3 with its pictures written: {line.shown()!r}")
    line.switch("f3", False)
    line.switch("f10", False)
    wait_until(lambda: not any((folder / name).exists() for name in LOBBY), 10, "F3 off")
    line.end()
    game.kill()


def window_sentences(wine, line, said):
    """The practice game maximised, then resized, while F10 is on: the line says so; back at its size the
    line goes. The helper's window is laid over the game for each capture of the line."""
    game = wine.start(wine.dist / "GameApp.exe", "--at", "420,40", "--seconds", "600")
    target = "hwnd:" + wine.find_window("process:GameApp.exe").hwnd
    line.switch("f10", True)
    line.wait_for("", "F10 with the game at its size")
    for name, change in (("maximised", ("state", target, "max")), ("resized", ("resize", target, "700", "520"))):
        wine.inspect(*change)
        line.wait_for(said[name], f"the game {name}, F10 on", timeout=5)
        wine.inspect("state", line.target, "top")
        line.check_readable(f"{name}_game")
        wine.inspect("state", target, "restore")
        wine.inspect("resize", target, "800", "600")
        line.wait_for("", f"the game back at its size after {name}", timeout=5)
    line.switch("f10", False)
    game.kill()


def set_sentences(wine, work, app, said, dpi):
    """Every sentence on the line at this DPI, as the helper shows it."""
    line = StatusLine(wine, work, app, dpi)
    if dpi != 96:
        line.switch("f10", True)
        line.wait_for(said["no_game"], f"F10 with no game at {dpi} DPI")
        line.check_readable("no_game")
        line.switch("f10", False)
        line.wait_for("", "F10 off")
    window_sentences(wine, line, said)
    for name in ("elevated", "process_refused", "stretched", "maximised", "fullscreen", "resized") + (
            ("pictures",) if dpi != 96 else ()):
        line.set_from_outside(said[name])
        line.check_readable(name)
    line.set_from_outside("")
    line.end()


def main():
    args, app = app_folder_from_arguments("ui-e2e-status")
    said = sentences()
    try:
        with WineSession(dist=args.dist, work=args.work) as wine:
            real_sentences(wine, args.work, app, said)
            set_sentences(wine, args.work, app, said, 96)
        with WineSession(dist=args.dist, work=args.work, dpi=144) as wine:
            set_sentences(wine, args.work, app, said, 144)
    finally:
        with WineSession(dist=args.dist, work=args.work, dpi=96):
            pass  # the shared prefix back at 96 DPI for the other tests
    print(f"status line: every sentence shown, read back, fitting and readable at 96 and 144 DPI; "
          f"screenshots in {args.work}")


if __name__ == "__main__":
    main()
