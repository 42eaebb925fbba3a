#!/usr/bin/env python3
"""End to end under Wine: the settings a user tunes are kept per user. The
"延时:" text typed and 手动打P chosen in the home window, the helper closed
and started again: the home window opens with that text and that choice, the
café window with its own described ones, and the file in the user's
application-data folder (Velmora\\settings.txt) holds them. A settings file
that is not text means the described values at the next start, and the next
change replaces it with a good one. Skips (exit 77) when dist/x86_64 or the
planted registration tool is missing."""
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from velmora_wine import WineSession, wait_until  # noqa: E402
from app_folder import app_folder_from_arguments, end_program  # noqa: E402

START_TITLE = "qqVelmora舞蹈全P"
EDITIONS = {"home": ("舞蹈功能家庭版", (330, 258), "0"), "cafe": ("舞蹈功能网吧版", (336, 265), "10")}
# A person's pace: a key is released at least 100 ms before it goes down again.
TYPING_GAP_MS = 120


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class Helper:
    """One run of the helper: started, an edition opened, ended through its start window."""

    def __init__(self, wine: WineSession, app: pathlib.Path):
        self.wine = wine
        self.program = wine.start(app / "Velmora.exe")
        self.start = wine.find_window("title:" + START_TITLE, timeout=30)

    def open(self, edition):
        button_text, size, _ = EDITIONS[edition]
        button = next(c for c in self.wine.controls("hwnd:" + self.start.hwnd) if c["text"] == button_text)
        self.wine.click(*centre(button["rect"]))
        return wait_until(lambda: next((w for w in self.wine.find_windows("process:Velmora.exe")
                                        if (w.outer[2] - w.outer[0], w.outer[3] - w.outer[1]) == size), None),
                          20, f"the {edition} window")

    def controls(self, window):
        return self.wine.controls("hwnd:" + window.hwnd)

    def delay_box(self, window):
        return next(c for c in self.controls(window) if c["class"] == "Edit")

    def radio(self, window, caption):
        """The radio box directly left of its caption label."""
        controls = self.controls(window)
        label = next(c for c in controls if c["text"] == caption)
        return next(c for c in controls if c["class"] == "Button" and c["rect"][2] == label["rect"][0]
                    and c["rect"][1] == label["rect"][1])

    def state(self, window):
        """The delay box's text and which radio box is checked (BM_GETCHECK), as another program reads them."""
        manual = self.radio(window, "手动打P").get("checked") == "1"
        automatic = self.radio(window, "自动打P").get("checked") == "1"
        return self.delay_box(window)["text"], "manual" if manual and not automatic else \
            "auto" if automatic and not manual else f"auto={automatic} manual={manual}"

    def type_delay(self, window, text):
        box = self.delay_box(window)
        self.wine.click(box["rect"][2] - 4, centre(box["rect"])[1])
        self.wine.send_keys(["end"] + ["back"] * (len(box["text"]) + 1), gap_ms=TYPING_GAP_MS)
        self.wine.send_keys(list(text), gap_ms=TYPING_GAP_MS)
        wait_until(lambda: self.delay_box(window)["text"] == text, 10, f"{text!r} typed")

    def choose(self, window, caption):
        radio = self.radio(window, caption)
        self.wine.click(*centre(radio["rect"]))
        wait_until(lambda: self.radio(window, caption).get("checked") == "1", 10, f"{caption} chosen")

    def end(self):
        check(end_program(self.wine, self.start.hwnd, self.program) == 0, "the helper did not end cleanly")


def settings_files(wine):
    return sorted((wine.prefix / "drive_c" / "users").glob("*/AppData/Roaming/Velmora/settings.txt"))


def file_settings(wine):
    files = settings_files(wine)
    check(len(files) == 1, f"settings files: {files}")
    lines = files[0].read_text(encoding="utf-8").splitlines()
    return dict(line.split("=", 1) for line in lines if line and not line.startswith("#"))


def main():
    args, app = app_folder_from_arguments("ui-e2e-settings")

    with WineSession(dist=args.dist, work=args.work) as wine:
        for left_over in settings_files(wine):
            left_over.unlink()

        # First start: the described values; the user tunes the home window.
        helper = Helper(wine, app)
        home = helper.open("home")
        check(helper.state(home) == ("0", "auto"), f"first start: {helper.state(home)}")
        helper.type_delay(home, "37")
        helper.choose(home, "手动打P")
        wait_until(lambda: settings_files(wine) and file_settings(wine).get("home.beat") == "manual", 10,
                   "the choice saved")
        check(file_settings(wine) == {"home.delay": "37", "home.beat": "manual"}, f"saved: {file_settings(wine)}")
        helper.end()

        # Started again: the home window as the user left it, the café window as described.
        helper = Helper(wine, app)
        home = helper.open("home")
        wait_until(lambda: helper.state(home) == ("37", "manual"), 10, f"the home window restored, "
                                                                      f"now {helper.state(home)}")
        wine.screenshot(args.work / "home_restored.png")
        wine.close_window("hwnd:" + home.hwnd)
        cafe = helper.open("cafe")
        check(helper.state(cafe) == ("10", "auto"), f"the café window: {helper.state(cafe)}")
        helper.end()

        # A file that is not text: the described values, and the next change writes a good file.
        settings_files(wine)[0].write_bytes(bytes(range(256)) * 4)
        helper = Helper(wine, app)
        home = helper.open("home")
        check(helper.state(home) == ("0", "auto"), f"after a bad file: {helper.state(home)}")
        helper.type_delay(home, "5")
        wait_until(lambda: file_settings_or_none(wine) == {"home.delay": "5"}, 10, "a good file written over it")
        helper.end()
    print("kept settings: saved on change, restored at the next start, a bad file replaced")
    print(f"screenshot: {args.work / 'home_restored.png'}")


def file_settings_or_none(wine):
    try:
        return file_settings(wine)
    except (AssertionError, UnicodeDecodeError, ValueError):
        return None


if __name__ == "__main__":
    main()
