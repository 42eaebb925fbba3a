#!/usr/bin/env python3
"""End to end under Wine, in the virtual desktop that stacks windows as
Windows does: the home window kept in sight beside the practice game, and the
user's own place kept.

The practice game at its default place ((40, 40), 800 × 600), the helper
started and its home edition opened: the home window goes right of the game,
clear of it and inside the screen. A click on
F10's box switches F10 on (the tick drawn, BM_GETCHECK). The game ended: the
status line's sentence (no game) is drawn on the screen where nothing covers
it. The game started again at its place: the window makes way again, F10
still on. The window dragged by its background to a place of the user's:
kept in the settings file, and after the helper is closed and started again
the window opens there; the window and the game are then both whole on the
screen (every part of each one's area changes when that window alone is
hidden). Screenshots of each step stay in the work folder.
Skips (exit 77) when dist/x86_64 or the planted registration tool is
missing."""
import pathlib
import re
import struct
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from velmora_wine import WineSession, wait_until  # noqa: E402
from app_folder import app_folder_from_arguments, end_program  # noqa: E402

START_TITLE = "qqVelmora舞蹈全P"
HOME_BUTTON, HOME_SIZE = "舞蹈功能家庭版", (330, 258)
GAME_PLACE = (40, 40, 840, 640)  # the practice game's default outer rectangle
BLOCK = 24  # the side of the squares of a window's area that must each show it


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def overlap(a, b):
    return max(a[0], b[0]) < min(a[2], b[2]) and max(a[1], b[1]) < min(a[3], b[3])


def within(inner, outer):
    return inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def screen_size(wine, work):
    """The desktop's size, from a screenshot of it (a PNG's header)."""
    data = wine.screenshot(work / "desktop.png").read_bytes()
    return struct.unpack(">II", data[16:24])


def settings_place(wine):
    files = sorted((wine.prefix / "drive_c" / "users").glob("*/AppData/Roaming/Velmora/settings.txt"))
    if len(files) != 1:
        return None
    found = re.search(r"^home\.place=(-?\d+),(-?\d+)$", files[0].read_text(encoding="utf-8"), re.M)
    return (int(found[1]), int(found[2])) if found else None


class Helper:
    """One run of the helper with its home window open."""

    def __init__(self, wine, app, work):
        self.wine, self.work = wine, work
        self.program = wine.start(app / "Velmora.exe")
        self.start = wine.find_window("title:" + START_TITLE, timeout=30)
        button = next(c for c in wine.controls("hwnd:" + self.start.hwnd) if c["text"] == HOME_BUTTON)
        wine.click(*centre(button["rect"]), to="hwnd:" + self.start.hwnd)
        self.hwnd = wait_until(lambda: next((w.hwnd for w in wine.find_windows("process:Velmora.exe")
                                             if (w.outer[2] - w.outer[0], w.outer[3] - w.outer[1]) == HOME_SIZE),
                                            None), 20, "the home window")
        self.target = "hwnd:" + self.hwnd

    def rect(self):
        return self.wine.find_windows(self.target)[0].outer

    def wait_clear_of(self, game_rect, what):
        try:
            return wait_until(lambda: (lambda r: r if not overlap(r, game_rect) else None)(self.rect()), 10, what)
        except TimeoutError:
            self.wine.screenshot(self.work / "not_clear.png")
            raise AssertionError(f"{what}: the window lies at {self.rect()}, the game at {game_rect}") from None

    def controls(self):
        return self.wine.controls(self.target)

    def f10_box(self):
        boxes = sorted((c for c in self.controls() if c["class"] == "Button"
                        and c["rect"][2] - c["rect"][0] == 15 and c["rect"][3] - c["rect"][1] == 15),
                       key=lambda c: c["rect"][1])
        check(len(boxes) == 3, f"toggle boxes: {boxes}")
        return boxes[0]

    def label(self):
        """The status line's label: the window's last unit."""
        label = max(self.controls(), key=lambda c: int(c["id"]))
        check(label["class"] == "VelmoraTransparentLabel", f"the last control: {label}")
        return label

    def end(self):
        check(end_program(self.wine, self.start.hwnd, self.program) == 0, "the helper did not end cleanly")


def shown_whole(wine, hwnd, rect, work, name):
    """Nothing lies over the window: each square of its area changes when the window alone is hidden."""
    shown = wine.capture(rect, work / f"{name}_shown.bmp")

    def unchanged_squares(hidden):
        left = []
        for top in range(0, shown.height, BLOCK):
            for leftx in range(0, shown.width, BLOCK):
                if all(shown.at(x, y) == hidden.at(x, y)
                       for y in range(top, min(top + BLOCK, shown.height))
                       for x in range(leftx, min(leftx + BLOCK, shown.width))):
                    left.append((rect[0] + leftx, rect[1] + top))
        return left

    wine.inspect("show", "hwnd:" + hwnd, "0")
    try:
        wait_until(lambda: not unchanged_squares(wine.capture(rect, work / f"{name}_hidden.bmp")), 10,
                   f"the {name} window hidden")
    except TimeoutError:
        wine.screenshot(work / f"{name}_covered.png")
        squares = unchanged_squares(wine.capture(rect, work / f"{name}_hidden.bmp"))
        raise AssertionError(f"parts of the {name} window did not show it: squares at {squares[:8]}") from None
    finally:
        wine.inspect("show", "hwnd:" + hwnd, "1")


def main():
    args, app = app_folder_from_arguments("ui-e2e-place")
    quiet = args.work / "quiet.scenario"
    quiet.write_text("pause 600000\n")

    def start_game(wine):
        program = wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(quiet), "--seconds", "600")
        game = wine.find_window("process:GameApp.exe")
        check(game.outer == GAME_PLACE, f"the game at {game.outer}, not at its default place")
        return program, game

    with WineSession(dist=args.dist, work=args.work) as wine:
        width, height = wine.desktop or screen_size(wine, args.work)
        screen = (0, 0, width, height)
        game_program, game = start_game(wine)

        # Opened beside the game: right of it, top edges level, both whole.
        helper = Helper(wine, app, args.work)
        placed = helper.wait_clear_of(game.outer, "the home window beside the game")
        print(f"desktop {width}x{height}, game {game.outer}, home window {placed}")
        check(within(placed, screen), f"the window {placed} leaves the screen {screen}")
        check(placed[:2] == (GAME_PLACE[2], GAME_PLACE[1]), f"not right of the game, top edges level: {placed}")
        wine.screenshot(args.work / "beside_game.png")

        # A click on F10's box switches F10 on, and the tick is drawn.
        box = helper.f10_box()
        before = wine.capture(box["rect"], args.work / "f10_off.bmp")
        wine.click(*centre(box["rect"]), to=helper.target)
        wait_until(lambda: helper.f10_box().get("checked") == "1", 10, "F10 on")
        after = wait_until(lambda: (lambda b: b if b.rows != before.rows else None)(
            wine.capture(helper.f10_box()["rect"], args.work / "f10_on.bmp")), 10, "the tick drawn")
        check(after.rows != before.rows, "the tick is not drawn")

        # The game ended with F10 on: the line says so, drawn where nothing covers it (the line's place
        # on the screen changes from the site's address to the sentence).
        line_rect = helper.label()["rect"]
        before_line = wine.capture(line_rect, args.work / "line_before.bmp")
        wine.stop(game_program, "hwnd:" + game.hwnd)
        wait_until(lambda: helper.label()["visible"] == "1" and "GameApp.exe" in helper.label()["text"], 10,
                   "the line saying there is no game")
        label = helper.label()
        check(label["rect"] == line_rect, f"the line moved: {line_rect} -> {label['rect']}")
        with_text = wait_until(lambda: (lambda b: b if b.rows != before_line.rows else None)(
            wine.capture(line_rect, args.work / "line_with_text.bmp")), 10, "the sentence drawn")
        wine.screenshot(args.work / "status_line.png")
        text_pixels = sum(with_text.at(x, y) != before_line.at(x, y)
                          for y in range(with_text.height) for x in range(with_text.width))
        print(f"status line {label['text']!r}: {text_pixels} pixels changed on the screen")
        check(text_pixels > 50, "the sentence is not drawn on the screen")

        # The game back at its place: the window makes way again, F10 as it was.
        game_program, game = start_game(wine)
        helper.wait_clear_of(game.outer, "the home window beside the game started again")
        check(helper.f10_box().get("checked") == "1", "F10 changed while the window made way")
        wait_until(lambda: helper.label()["visible"] == "0", 10, "the line gone with the game back")

        # The user drags the window by its background below the game: kept there, and at the next start.
        now = helper.rect()
        grip = (now[0] + 240, now[1] + 150)
        target = (GAME_PLACE[0] + 100, GAME_PLACE[3] + 40)
        check(within((*target, target[0] + HOME_SIZE[0], target[1] + HOME_SIZE[1]), screen),
              f"the desktop {screen} is too small for the drop at {target}")
        wine.drag(grip, (grip[0] + target[0] - now[0], grip[1] + target[1] - now[1]))
        dropped = wait_until(lambda: (lambda r: r if abs(r[0] - target[0]) <= 2 and abs(r[1] - target[1]) <= 2
                                      else None)(helper.rect()), 10, f"the window dropped at {target}")
        wait_until(lambda: settings_place(wine) == dropped[:2], 10,
                   f"the place {dropped[:2]} kept, the file says {settings_place(wine)}")
        wine.screenshot(args.work / "dragged.png")
        helper.end()

        helper = Helper(wine, app, args.work)
        wait_until(lambda: helper.rect()[:2] == dropped[:2], 10,
                   f"the window opened at the user's place {dropped[:2]}, it lies at {helper.rect()}")
        wine.screenshot(args.work / "kept_place.png")
        check(not overlap(helper.rect(), game.outer), "the kept place lies over the game")
        # Both whole on the screen, checked last: a window hidden and shown again here takes clicks
        # unreliably afterwards.
        shown_whole(wine, helper.hwnd, helper.rect(), args.work, "home")
        shown_whole(wine, game.hwnd, game.outer, args.work, "game")
        helper.end()
    print("window place: beside the game and whole, F10 clicked on, the line drawn, the user's place kept")
    print(f"screenshots: {args.work}")


if __name__ == "__main__":
    main()
