#!/usr/bin/env python3
"""End to end: the places a player watches hold what they should, read from
the screen under Wine at offsets from the window's outer top-left corner:
the beat pixels turn dark in a beat window, the hold pixel's red is exactly 0
in a hold and 255 otherwise, and captures of the dance strip and the lobby
areas contain each picture pixel for pixel where the game's log says it was
drawn. Saves a screenshot of the stage with a row on it."""

import pathlib
import subprocess
import tempfile

import e2e_setup
from e2e_setup import check

from game_log import GameLog
from player import KEY_NAMES
from velmora_wine import Bitmap, WineSession, wait_until

MAGENTA = (255, 0, 255)
STRIP = (200, 510, 650, 560)
BEATS = [(485, 497), (503, 492)]  # home, café with its initial shift of 10
HOLD = (30, 580)
PROMPT_AREAS = {"close": (560, 185, 590, 230), "ready": (20, 60, 120, 100), "start": (10, 60, 120, 100)}

SCENARIO = """\
row left up right down up within 30000
beat within 30000
hold on
pause 2500
hold off
close within 30000
ready within 30000
start within 30000
"""


def picture_mismatch(capture: Bitmap, picture: Bitmap, left: int, top: int):
    """(first wrong pixel or None, the colour drawn where the picture is magenta)."""
    backdrop = None
    for y in range(picture.height):
        for x in range(picture.width):
            want, got = picture.at(x, y), capture.at(left + x, top + y)
            if want == MAGENTA:
                if backdrop not in (None, got):
                    return f"magenta at ({x}, {y}) drawn as {got}, elsewhere as {backdrop}", backdrop
                backdrop = got
            elif got != want:
                return f"pixel ({x}, {y}) is {got}, the picture has {want}", backdrop
    return None, backdrop


def strip_mismatch(capture: Bitmap, arrows, pictures, stage=None) -> str | None:
    """Each arrow exact at its logged place; every other strip pixel the stage colour under the arrows."""
    covered = set()
    for name, number, x, y in arrows:
        picture = pictures[int(number)]
        left, top = int(x) - STRIP[0], int(y) - STRIP[1]
        problem, backdrop = picture_mismatch(capture, picture, left, top)
        if problem:
            return f"{name} arrow at {x},{y}: {problem}"
        if stage not in (None, backdrop):
            return "the arrows' magenta is drawn in different colours"
        stage = backdrop
        covered |= {(left + i, top + j) for i in range(picture.width) for j in range(picture.height)}
    for y in range(capture.height):
        for x in range(capture.width):
            if (x, y) not in covered and capture.at(x, y) != stage:
                return f"strip pixel ({x}, {y}) is {capture.at(x, y)}: neither arrow nor stage {stage}"
    return None


def main():
    args = e2e_setup.arguments("GameApp.exe", "tools/velmora-input.exe", "tools/velmora-inspect.exe")
    check(args.pictures_tool is not None, "--pictures-tool is needed")
    pictures_dir = pathlib.Path(tempfile.mkdtemp(dir=args.work))
    subprocess.run([str(args.pictures_tool), str(pictures_dir)], check=True)
    pictures = {n: Bitmap.read(pictures_dir / f"{n}.bmp") for n in (1, 2, 3, 4, 5, 6, 8)}

    scenario = args.work / "places.scenario"
    scenario.write_text(SCENARIO)
    log_path = args.work / "places.log"
    log_path.unlink(missing_ok=True)
    log = GameLog(log_path)
    target = "process:GameApp.exe"

    with WineSession(dist=args.dist, work=args.work) as wine:
        game = wine.start(args.dist / "GameApp.exe", "--scenario", wine.windows_path(scenario),
                          "--log", wine.windows_path(log_path), "--at", "90,70", stdout=subprocess.DEVNULL)
        window = wine.find_window(target)
        left, top = window.outer[0], window.outer[1]
        check((left, top) == (90, 70), f"the window is not where --at put it: {window.outer}")

        def outer_area(area):
            return area[0] + left, area[1] + top, area[2] + left, area[3] + top

        def wait_red(point, test, what):
            wait_until(lambda: test(wine.pixel(point[0] + left, point[1] + top)[0]), 5, what)

        def wait_capture(area, name, mismatch, what):
            last = []

            def matches():
                capture = wine.capture(outer_area(area), args.work / f"{name}.bmp")
                last[:] = [mismatch(capture)]
                return last[0] is None
            try:
                wait_until(matches, 5, what)
            except TimeoutError:
                raise AssertionError(f"{what}: {last[0]}") from None

        # A row: arrows pixel-exact in the strip, beat bright, no hold.
        row = log.wait_for(lambda e: e.is_("row", "show"), 20, "the row")
        arrows = [a.split(":") for a in row.fields["arrows"].split(",")]
        wait_capture(STRIP, "strip", lambda c: strip_mismatch(c, arrows, pictures), "the arrows in the strip")
        stage = wine.capture(outer_area(STRIP), args.work / "strip.bmp").at(0, 0)
        for beat in BEATS:
            wait_red(beat, lambda r: r > 150, f"a bright beat pixel at {beat}")
        wait_red(HOLD, lambda r: r == 255, "hold pixel red 255")
        wine.screenshot(args.work / "practice-stage.png")
        wine.send_keys([KEY_NAMES[int(k, 16)] for k in row.fields["keys"].split(",")], to=target)
        log.wait_for(lambda e: e.is_("row", "right"), 10, "the row judged right")
        wait_capture(STRIP, "strip", lambda c: strip_mismatch(c, [], pictures, stage), "the strip cleared")

        # A beat window: both beat pixels dark until the space key.
        log.wait_for(lambda e: e.is_("beat", "open"), 10, "the beat")
        for beat in BEATS:
            wait_red(beat, lambda r: r <= 150, f"a dark beat pixel at {beat}")
        wine.send_keys(["space"], to=target)
        log.wait_for(lambda e: e.is_("beat", "hit"), 10, "the beat hit")
        for beat in BEATS:
            wait_red(beat, lambda r: r > 150, f"the beat pixel at {beat} bright again")

        # The hold: red exactly 0 while it lasts, 255 after.
        log.wait_for(lambda e: e.is_("hold", "on"), 10, "hold on")
        wait_red(HOLD, lambda r: r == 0, "hold pixel red 0")
        log.wait_for(lambda e: e.is_("hold", "off"), 10, "hold off")
        wait_red(HOLD, lambda r: r == 255, "hold pixel red 255 again")

        # The lobby prompts: each picture exact at its logged place, inside its area.
        for kind, area in PROMPT_AREAS.items():
            shown = log.wait_for(lambda e: e.is_("prompt", "show") and e.fields["kind"] == kind, 10, kind)
            picture = pictures[shown.int("picture")]
            x, y = shown.int("x"), shown.int("y")
            check(area[0] <= x and x + picture.width <= area[2] and area[1] <= y and y + picture.height <= area[3],
                  f"the {kind} picture at {x},{y} is not inside {area}")
            wait_capture(area, kind, lambda c: picture_mismatch(c, picture, x - area[0], y - area[1])[0],
                         f"the {kind} picture")
            wine.send_keys([KEY_NAMES[shown.int("key")]], to=target)
            log.wait_for(lambda e: e.is_("prompt", "answered") and e.fields["kind"] == kind, 10, f"{kind} answered")
        check(game.wait(10) == 0, f"GameApp exited with {game.returncode}")

    summary = log.summary()
    check(summary["rows"]["right"] == 1 and summary["beats"]["hit"] == 1 and summary["prompts"]["answered"] == 3,
          f"unexpected summary {summary}")
    print(f"ok: screenshot {args.work / 'practice-stage.png'}")


if __name__ == "__main__":
    main()
