#!/usr/bin/env python3
"""End to end under Wine: the three windows at the screen DPIs a user meets
(96, 120, 144, 192, 288, set through HKCU\\Control Panel\\Desktop LogPixels).

At each DPI: every window and control has its described rectangle scaled by
DPI / 96 (rounded half away from zero, relative to its parent), so at 96 DPI
exactly the described one; a control that lies inside its parent in the
description lies inside it on the screen; every text's widest line, measured
in the controls' font at that DPI, fits its control's width. At 96 and 144
DPI, the contrast of every label of both mode windows: the worst WCAG ratio
between its text colour and the pixels of its box, measured on a capture of
the screen without the label (the picture beneath it) and on the pixels of
the capture with the label that its text left unchanged; all at least 4.5.
At 144 DPI the home window plays the practice game: the game's coordinates
stay physical. Screenshots of each window at each DPI go to the work folder. Skips (exit 77)
when dist/x86_64 or the stand-in registration tool is missing."""
import argparse
import pathlib
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "tests" / "dance-e2e"))
import velmora_wine  # noqa: E402
from dance_session import DanceSession  # noqa: E402
from app_folder import app_folder_from_arguments  # noqa: E402
from velmora_wine import WineSession, wait_until  # noqa: E402

FORMS = REPO / "forms"
START_TITLE = "qqVelmora舞蹈全P"
LABEL_CLASS = "VelmoraTransparentLabel"
FIRST_CONTROL_ID = 100  # the runtime's child-window identifier of unit 1 is 101
DPIS = (96, 120, 144, 192, 288)
CONTRAST_DPIS = (96, 144)
MIN_CONTRAST = 4.5


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def scale(value, dpi):
    """The runtime's rule: value × dpi / 96, halves rounded away from zero."""
    product = abs(value) * dpi
    scaled = (product + 48) // 96
    return scaled if value >= 0 else -scaled


def read_form(name):
    """The window and its controls from forms/NAME.form, in unit order."""
    window, controls, current = None, [], None
    for line in (FORMS / f"{name}.form").read_text(encoding="utf-8").splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "window":
            window = current = {"name": words[1], "rect": None}
        elif words[0] == "control":
            current = {"name": words[1], "kind": words[2], "parent": None, "colour": 0, "rect": None}
            controls.append(current)
        elif words[0] == "rect":
            current["rect"] = tuple(int(v) for v in words[1:5])
        elif words[0] == "parent":
            current["parent"] = words[1]
        elif words[0] == "colour":
            current["colour"] = int(words[1], 16)
    return window, controls


def luminance(rgb):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def colorref_rgb(colour):
    return colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


class Windows:
    def __init__(self, wine: WineSession, dpi: int, work: pathlib.Path, report: list):
        self.wine, self.dpi, self.work, self.report = wine, dpi, work, report

    def scaled_size(self, window):
        return scale(window["rect"][2], self.dpi), scale(window["rect"][3], self.dpi)

    def find(self, form_window, timeout=20):
        size = self.scaled_size(form_window)
        def of_size():
            return [w for w in self.wine.find_windows("process:Velmora.exe")
                    if (w.outer[2] - w.outer[0], w.outer[3] - w.outer[1]) == size and w.outer[0] > -30000]
        try:
            return wait_until(lambda: (of_size() or [None])[0], timeout, f"{form_window['name']} at {size}")
        except TimeoutError:
            self.wine.screenshot(self.work / f"no_{form_window['name']}_{self.dpi}.png")
            raise AssertionError(f"{form_window['name']} not at {size} at {self.dpi} DPI; windows: "
                                 f"{self.wine.find_windows('process:Velmora.exe')}") from None

    def check_layout(self, window, form_window, form_controls):
        """Each control at its scaled place relative to its parent; inside its parent where described so."""
        name = form_window["name"]
        listed = {int(c["id"]): c for c in self.wine.controls("hwnd:" + window.hwnd)}
        by_name = {c["name"]: c for c in form_controls}
        window_box = (0, 0, form_window["rect"][2], form_window["rect"][3])
        client = window.client
        for index, control in enumerate(form_controls, start=1):
            if control["kind"] == "timer":
                continue
            shown = listed.get(FIRST_CONTROL_ID + index)
            check(shown is not None, f"{name} {control['name']}: no control at {self.dpi} DPI")
            parent = by_name.get(control["parent"]) if control["parent"] else None
            if parent is None:
                origin, parent_rect, parent_box = client[:2], client, window_box
            else:
                parent_shown = listed[FIRST_CONTROL_ID + form_controls.index(parent) + 1]
                origin, parent_rect = parent_shown["rect"][:2], parent_shown["rect"]
                parent_box = (0, 0, parent["rect"][2], parent["rect"][3])
            left, top, width, height = control["rect"]
            expected = tuple(scale(v, self.dpi) for v in (left, top, width, height))
            r = shown["rect"]
            actual = (r[0] - origin[0], r[1] - origin[1], r[2] - r[0], r[3] - r[1])
            check(actual == expected, f"{name} {control['name']} at {self.dpi} DPI: {actual}, expected {expected}")
            if inside((left, top, left + width, top + height), parent_box):
                check(inside(r, parent_rect), f"{name} {control['name']} leaves its parent at {self.dpi} DPI: "
                                              f"{r} not in {parent_rect}")

    def check_texts(self, window, name):
        """Every text's widest line, in the controls' font at this DPI, fits its control's width."""
        too_wide = []
        for line in self.wine.inspect("textfit", "hwnd:" + window.hwnd, str(self.dpi)):
            f = velmora_wine.parse_fields(line)
            if f["class"] == "VelmoraWebPageView":  # holds its address as text; never shown
                continue
            box = tuple(int(v) for v in f["box"].split(","))
            extent = tuple(int(v) for v in f["extent"].split(","))
            self.report.append(f"{self.dpi} DPI {name} {f['text'][:24]!r}: text {extent[0]} x {extent[1]} "
                               f"in {box[0]} x {box[1]}")
            if extent[0] > box[0]:
                too_wide.append(f"{f['text']!r} is {extent[0]} wide in a {box[0]} wide box")
        check(not too_wide, f"{name} at {self.dpi} DPI: " + "; ".join(too_wide))

    def capture(self, rect, tag):
        return self.wine.capture(rect, self.work / f"capture_{tag}.bmp")

    def check_contrast(self, window, name, form_controls):
        """For each label: its text colour against the picture beneath it and against the pixels its text left
        unchanged; the worst ratio of each must be at least 4.5."""
        listed = {int(c["id"]): c for c in self.wine.controls("hwnd:" + window.hwnd)}
        for index, control in enumerate(form_controls, start=1):
            if control["kind"] != "transparentlabel":
                continue
            shown = listed[FIRST_CONTROL_ID + index]
            if shown["visible"] == "0":  # the status line while there is nothing to say (test_status_line.py)
                self.report.append(f"{self.dpi} DPI {name} {control['name']}: hidden, nothing to say")
                continue
            rect = shown["rect"]
            text_colour = colorref_rgb(control["colour"])
            # Later units lie over earlier ones: a label wholly under them is never seen (the café
            # window's site label lies under the strip's picture boxes in its description).
            later = [c["rect"] for i, c in listed.items() if i > FIRST_CONTROL_ID + index]
            if all(any(r[0] <= x < r[2] and r[1] <= y < r[3] for r in later)
                   for y in range(rect[1], rect[3]) for x in range(rect[0], rect[2])):
                self.report.append(f"{self.dpi} DPI {name} {control['name']}: wholly under later controls, not seen")
                continue
            with_text = self.capture(rect, "with_text")
            self.wine.inspect("show", "hwnd:" + shown["hwnd"], "0")
            try:
                def changed_and_settled():
                    first = self.capture(rect, "without_text")
                    if first.rows == with_text.rows:
                        return None
                    time.sleep(0.2)
                    second = self.capture(rect, "without_text")
                    return second if second.rows == first.rows else None
                beneath = wait_until(changed_and_settled, 10, f"{name} {control['name']} hidden")
            finally:
                self.wine.inspect("show", "hwnd:" + shown["hwnd"], "1")
            text_pixels = 0
            worst_beneath = worst_left = float("inf")
            for y in range(beneath.height):
                for x in range(beneath.width):
                    under = beneath.at(x, y)
                    worst_beneath = min(worst_beneath, contrast(text_colour, under))
                    if with_text.at(x, y) == under:
                        worst_left = min(worst_left, contrast(text_colour, under))
                    else:
                        text_pixels += 1
            self.report.append(f"{self.dpi} DPI {name} {control['name']} text {text_colour}: worst {worst_left:.2f} "
                               f"beside the text, {worst_beneath:.2f} under the whole box, {text_pixels} text pixels")
            check(text_pixels > 10, f"{name} {control['name']}: no text drawn at {self.dpi} DPI")
            check(worst_beneath >= MIN_CONTRAST and worst_left >= MIN_CONTRAST,
                  f"{name} {control['name']} at {self.dpi} DPI: contrast {worst_left:.2f} beside its text, "
                  f"{worst_beneath:.2f} under its box, below {MIN_CONTRAST}")

    def open_mode_window(self, start, button_text, form_window):
        button = next(c for c in self.wine.controls("hwnd:" + start.hwnd) if c["text"] == button_text)
        left, top, right, bottom = button["rect"]
        self.wine.click((left + right) // 2, (top + bottom) // 2)
        return self.find(form_window)

    def screenshot(self, name):
        self.wine.screenshot(self.work / f"{name}_{self.dpi}dpi.png")


def run_at(dpi, args, app, report):
    with WineSession(dist=args.dist, work=args.work, dpi=dpi) as wine:
        w = Windows(wine, dpi, args.work, report)
        wine.start(app / "Velmora.exe")
        forms = {name: read_form(name) for name in ("start", "home", "cafe")}
        start = w.find(forms["start"][0])
        check(start.outer[:2] == (scale(50, dpi), scale(50, dpi)), f"start window at {start.outer[:2]}")
        w.check_layout(start, *forms["start"])
        w.check_texts(start, "StartWindow")
        w.screenshot("start_window")
        for name, button in (("home", "舞蹈功能家庭版"), ("cafe", "舞蹈功能网吧版")):
            form_window, form_controls = forms[name]
            window = w.open_mode_window(start, button, form_window)
            w.check_layout(window, form_window, form_controls)
            w.check_texts(window, form_window["name"])
            w.screenshot(f"{name}_window")
            if dpi in CONTRAST_DPIS:
                w.check_contrast(window, form_window["name"], form_controls)
            wine.close_window("hwnd:" + window.hwnd)
            wait_until(lambda: not [x for x in wine.find_windows("process:Velmora.exe") if x.hwnd == window.hwnd],
                       10, f"{name} window closed")
        sizes = {name: (w.scaled_size(forms[name][0])) for name in forms}
        report.append(f"{dpi} DPI window sizes: {sizes}")


def play_at(dpi, args, report):
    """The game's rectangle, search strips and probe points stay in physical pixels: at this DPI the home
    window still plays every row of the practice game and hits every beat."""
    rows = 4
    with WineSession(dist=args.dist, work=args.work, dpi=dpi) as wine, \
            DanceSession(wine, args.work, "home") as dance:
        log = dance.start_game("pause 1500\n" + "row random 3\nbeat\npause 300\n" * rows, f"play_{dpi}", seconds=30)
        dance.start_helper()
        time.sleep(1)  # the mode window's start-up settles
        dance.choose_beat(True)
        dance.hotkey("f10")
        summary = dance.game_summary(log)
        dance.hotkey("f10")
        report.append(f"{dpi} DPI game played: {summary}")
        check(summary["rows"]["right"] == rows and summary["rows"]["wrong"] == 0 and summary["beats"]["hit"] == rows,
              f"at {dpi} DPI the game was not played right: {summary}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dpi", type=int, action="append", help="only these DPIs (default: all)")
    args, app = app_folder_from_arguments("ui-e2e-scale", parser)

    report = []
    try:
        for dpi in args.dpi or DPIS:
            run_at(dpi, args, app, report)
        play_at(144, args, report)
    finally:
        with WineSession(dist=args.dist, work=args.work, dpi=96):
            pass  # the shared prefix back at 96 DPI for the other tests
        print("\n".join(report))
    print(f"windows: layout, texts and contrast as expected at {args.dpi or DPIS} DPI; screenshots in {args.work}")


if __name__ == "__main__":
    main()
