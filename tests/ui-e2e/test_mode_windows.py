#!/usr/bin/env python3
"""End to end under Wine: the two mode windows opened from the start window.
Their controls against the window descriptions' layout, the plug-in
registered at every opening by the system's regsvr32 (a regsvr32.exe planted
beside Velmora.exe is never run), the game brought to
the foreground, F10/F11/F3 flipping the last-opened window's toggles (each
tick seen on the screen and read through BM_GETCHECK from another process),
text in the delay box, fast clicks and keys, minimise and close. Screenshots of both
windows go to the work folder. Skips (exit 77) when dist/x86_64 or the
planted registration tool is missing."""
import argparse
import pathlib
import shutil
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import velmora_wine  # noqa: E402
from game_log import GameLog  # noqa: E402
from velmora_wine import WineSession, wait_until  # noqa: E402
from app_folder import prepare_app_folder  # noqa: E402

START_TITLE = "qqVelmora舞蹈全P"
SITE = "velmora.example"
GROUP, PICTURE, LABEL, EDIT = "Button", "VelmoraPictureBox", "VelmoraTransparentLabel", "Edit"
BUTTON = "Button"

# Each window's controls: (name, class, left, top, width, height, text) with
# the position relative to the window's client area (the parents' offsets
# added up); text None where the control has no window text of its own.
def mode_controls(cafe: bool):
    inner = (0, -1)  # 图片框1: (8, 7) in 分组框2 at (-8, -8) at home, (0, -1) itself in the café
    def on_picture(x, y):
        return inner[0] + x, inner[1] + y
    controls = [
        ("图片框1", PICTURE, 0, -1, 352, 232 if cafe else 220, None),
        ("透明标签4", LABEL, *on_picture(50, 40), 168, 16, None),
        ("图形按钮1", BUTTON, *on_picture(32, 40), 15, 15, None),
        ("透明标签5", LABEL, *on_picture(32, 56), 32, 32, None),
        ("编辑框1", EDIT, *on_picture(64, 64), 72, 16, "10" if cafe else "0"),
        ("单选框1", BUTTON, *on_picture(32, 88), 16, 16, None),
        ("透明标签3", LABEL, *on_picture(48, 88), 48, 16, None),
        ("单选框2", BUTTON, *on_picture(104, 88), 16, 16, None),
        ("透明标签6", LABEL, *on_picture(120, 88), 56, 16, None),
        ("透明标签1", LABEL, *on_picture(50, 112), 152, 16, None),
        ("图形按钮2", BUTTON, *on_picture(32, 112), 15, 15, None),
        ("图形按钮3", BUTTON, *(on_picture(14, 208) if cafe else on_picture(22, 200)), 15, 15, None),
        ("透明标签8", LABEL, *(on_picture(32, 208) if cafe else on_picture(40, 200)), 184, 16, None),
        ("title", LABEL, *on_picture(80, 8), 64 if cafe else 72, 16, None),
        ("图形按钮4", BUTTON, *on_picture(256, 2), 40, 22, None),
        ("图形按钮5", BUTTON, *on_picture(296, 2), 32, 24, None),
    ]
    if cafe:
        controls += [
            ("图片框6", PICTURE, -24, 232, 272, 32, None),
            ("透明标签7", LABEL, -24 + 64, 232, 208, 24, None),
            ("图片框7", PICTURE, -24 - 128, 232 - 8, 272, 32, None),
            ("图片框2", PICTURE, 88, 232, 272, 32, None),
            ("图片框4", PICTURE, 88 + 8, 232 + 8, 272, 32, None),
            ("图片框5", PICTURE, 88 + 8 - 152, 232 + 8 - 8, 272, 32, None),
            ("图片框3", PICTURE, 88 - 152, 232 - 8, 272, 32, None),
        ]
    else:
        controls += [
            ("分组框2", GROUP, -8, -8, 336, 264, ""),
            ("图片框2", PICTURE, 0, 224, 272, 32, None),
            ("透明标签7", LABEL, 32, 232, 200, 16, None),
            ("图片框3", PICTURE, -8 + 88, -8 + 232, 248, 32, None),
        ]
    # The status line, hidden while there is nothing to say (test_status_line.py shows it).
    strip = (0, 232, 336, 33) if cafe else (0, 224, 330, 34)
    controls += [
        ("状态条", PICTURE, *strip, None),
        ("状态栏", LABEL, strip[0] + 8, strip[1] + (0 if cafe else 1), 320 if cafe else 314, 32, ""),
    ]
    return controls


HIDDEN = {"状态条", "状态栏"}


HOME = {"name": "HomeWindow", "button": "舞蹈功能家庭版", "size": (330, 258), "controls": mode_controls(False)}
CAFE = {"name": "CafeWindow", "button": "舞蹈功能网吧版", "size": (336, 265), "controls": mode_controls(True)}
TOGGLES = {"f10": "图形按钮1", "f11": "图形按钮2", "f3": "图形按钮3"}
PLUGIN_SERVER_KEY = r"HKCU\Software\Classes\CLSID\{26037A0E-7CBD-4FFF-9C63-56F2D0770214}\InprocServer32"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class ModeWindows:
    def __init__(self, wine: WineSession, work: pathlib.Path, app: pathlib.Path):
        self.wine, self.work, self.app = wine, work, app
        self.planted_log = app / "regsvr32.log"  # written by the planted tool if it ever ran
        self.trace = app / "trace.txt"

    def registrations(self):
        """The registration command lines the runtime started, from its trace."""
        lines = self.trace.read_text(encoding="utf-8").splitlines() if self.trace.exists() else []
        return [line[len("register: "):] for line in lines if line.startswith("register: ")]

    def plugin_server(self):
        """The dm.dll the dmsoft class is registered with for the user, or None."""
        result = self.wine.run("reg", "query", PLUGIN_SERVER_KEY, "/ve")
        found = [line.split("REG_SZ", 1)[1].strip() for line in result.stdout.splitlines() if "REG_SZ" in line]
        return found[0] if result.returncode == 0 and found else None

    def check_registered_by_the_system_tool(self, count):
        wait_until(lambda: len(self.registrations()) == count, 20, f"registration {count} started")
        system_tool = '"c:\\windows\\system32\\regsvr32.exe"'
        plugin = f'"{self.wine.windows_path(self.app).lower()}\\dm.dll"'
        for line in self.registrations():
            check(line.lower() == f"{system_tool} /s {plugin}", f"registration command line {line!r}")
        wait_until(lambda: (self.plugin_server() or "").lower() == plugin.strip('"'), 20,
                   "the dmsoft class registered with the dm.dll beside Velmora.exe")
        check(not self.planted_log.exists(), "the regsvr32.exe planted beside Velmora.exe ran: "
                                             + (self.planted_log.read_text(errors="replace")
                                                if self.planted_log.exists() else ""))

    def windows_of_size(self, size):
        return [w for w in self.wine.find_windows("process:Velmora.exe")
                if (w.outer[2] - w.outer[0], w.outer[3] - w.outer[1]) == size and w.outer[0] > -30000]

    def open(self, mode):
        # The mode windows open where the start window is; each step minimises or closes them before the
        # next opening, so the edition button lies clear and the click itself activates the start window
        # (a focus request from outside fails under Wine while a minimised window holds the foreground).
        start = self.wine.controls("title:" + START_TITLE)
        button = next(c for c in start if c["text"] == mode["button"])
        left, top, right, bottom = button["rect"]
        self.wine.click((left + right) // 2, (top + bottom) // 2)
        try:
            return wait_until(lambda: (self.windows_of_size(mode["size"]) or [None])[0], 20, mode["name"])
        except TimeoutError:
            self.wine.screenshot(self.work / f"no_{mode['name']}.png")
            raise AssertionError(f"{mode['name']} did not open; windows: "
                                 f"{self.wine.find_windows('process:Velmora.exe')}") from None

    def controls_by_name(self, window, mode):
        """Matches each expected control to the one listed at its place, checking class, text and visibility."""
        listed = self.wine.controls("hwnd:" + window.hwnd)
        origin = window.client[:2]
        found = {}
        for name, cls, x, y, width, height, text in mode["controls"]:
            placed = [c for c in listed if c["class"] == cls and
                      (c["rect"][0] - origin[0], c["rect"][1] - origin[1],
                       c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1]) == (x, y, width, height)]
            check(len(placed) >= 1, f"{mode['name']} {name}: no {cls} at {(x, y, width, height)}; listed: "
                                    f"{[(c['class'], c['rect'], c['text']) for c in listed]}")
            control = placed[0]
            visible = "0" if name in HIDDEN else "1"
            check(control["visible"] == visible, f"{mode['name']} {name}: visible={control['visible']}")
            if text is not None:
                check(control["text"] == text, f"{mode['name']} {name} text {control['text']!r}, expected {text!r}")
            found[name] = control
        check(len(listed) == len(mode["controls"]), f"{mode['name']}: {len(listed)} controls listed, "
                                                    f"{len(mode['controls'])} expected")
        return found

    def minimise(self, window, controls):
        button = controls["图形按钮4"]["rect"]
        self.wine.click(button[0] + 20, button[1] + 11)
        wait_until(lambda: not [w for w in self.windows_of_size((window.outer[2] - window.outer[0],
                                                                  window.outer[3] - window.outer[1]))
                                if w.hwnd == window.hwnd], 10, "the window minimised")

    def checked(self, control):
        """The check mark's green stroke where the picture draws it."""
        left, top = control["rect"][:2]
        r, g, b = self.wine.pixel(left + 6, top + 10)
        return g > 110 and r < 90 and b < 110

    def answered(self, window, control):
        """The toggle's BM_GETCHECK answer to this (another) process: True for checked."""
        listed = {c["hwnd"]: c for c in self.wine.controls("hwnd:" + window.hwnd)}
        return listed[control["hwnd"]].get("checked") == "1"

    def picture_folder(self):
        """The private folder the toggles write their pictures to (under the user's temporary folder)."""
        found = sorted((self.wine.prefix / "drive_c").glob("users/*/**/Temp/Velmora"))
        return found[0] if found else None

    def lobby_pictures_written(self):
        folder = self.picture_folder()
        return folder is not None and all((folder / n).exists() for n in ("5.bmp", "6.bmp", "8.bmp"))

    def toggle_states(self, controls):
        """F10, F11 and F3 by their check marks on the screen."""
        return {key: self.checked(controls[name]) for key, name in TOGGLES.items()}

    def answered_states(self, window, controls):
        """F10, F11 and F3 as BM_GETCHECK from another process reads them."""
        return {key: self.answered(window, controls[name]) for key, name in TOGGLES.items()}

    def press(self, key):
        # Held like a person would: a tap shorter than the poll can be delayed under load is not a press.
        self.wine.send_keys([key], hold_ms=250)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist" / "x86_64")
    parser.add_argument("--work", type=pathlib.Path, default=REPO / "build" / "ui-e2e")
    parser.add_argument("--regsvr32", type=pathlib.Path, required=True, help="the tool to plant beside Velmora.exe")
    args = parser.parse_args()
    work = args.work
    app = prepare_app_folder(args.dist, args.regsvr32, work)

    with WineSession(dist=args.dist, work=work) as wine:
        m = ModeWindows(wine, work, app)
        wine.env["VELMORA_TRACE"] = wine.windows_path(m.trace)
        # Registered by an earlier run, of this test or of another one whose copy of the program lay
        # in another folder (a registration naming another file is left alone): start from an
        # unregistered class, per user and machine-wide.
        for root in ("HKCU", "HKLM"):
            for key in ("CLSID\\{26037A0E-7CBD-4FFF-9C63-56F2D0770214}", "dm.dmsoft",
                        "TypeLib\\{84288AAD-BA02-4EF2-85EC-3FAD4D11354D}"):
                wine.run("reg", "delete", f"{root}\\Software\\Classes\\{key}", "/f")
        check(m.plugin_server() is None, f"the class is still registered with {m.plugin_server()}")
        while m.picture_folder() is not None:  # left by an earlier run: the program must create it
            shutil.rmtree(m.picture_folder())
        wine.start(app / "Velmora.exe")
        start = wine.find_window("title:" + START_TITLE)

        # Home, without the game: nothing is shown, the window stays usable.
        home = m.open(HOME)
        m.check_registered_by_the_system_tool(1)
        home_controls = m.controls_by_name(home, HOME)
        check(not any(m.toggle_states(home_controls).values()), "home toggles start off")
        check(m.picture_folder() is not None, "the private picture folder was created")
        m.press("f10")
        wait_until(lambda: m.checked(home_controls["图形按钮1"]), 10, "F10 switching home's arrow play on")
        wine.screenshot(work / "home_window.png")
        m.press("f10")
        wait_until(lambda: not m.checked(home_controls["图形按钮1"]), 10, "F10 switching it off")

        # Minimised through its own button; the edition button then brings the
        # same window back instead of opening a second one, and nothing runs again.
        m.minimise(home, home_controls)
        restored = m.open(HOME)
        check(restored.hwnd == home.hwnd and len(m.windows_of_size(HOME["size"])) == 1, "a second home window")
        check(len(m.registrations()) == 1, f"registration ran again: {m.registrations()}")
        # Out of the start window's way, moved below it rather than minimised a second time, so that no
        # minimised window holds the foreground and the start window can be brought forward before its
        # edition button is clicked (a click that must also activate its window can be cut short under
        # Wine without a window manager).
        wine.move_window("hwnd:" + home.hwnd, 50, 700)
        home = wait_until(lambda: next((w for w in wine.find_windows("hwnd:" + home.hwnd) if w.outer[1] == 700),
                                       None), 10, "the home window moved below the start window")
        home_controls = m.controls_by_name(home, HOME)

        # The game running: the café window brings it to the foreground.
        game_log = work / "game.log"
        game_log.unlink(missing_ok=True)
        # A stage that shows nothing for the whole test: the built-in tour ends once F3 has answered
        # its prompts, and a game window closing moves the activation in the middle of a click.
        quiet = work / "quiet.scenario"
        quiet.write_text("pause 600000\n")
        game = wine.start(args.dist / "GameApp.exe", "--at", "420,40", "--seconds", "600",
                          "--scenario", wine.windows_path(quiet), "--log", wine.windows_path(game_log))
        game_window = wine.find_window("process:GameApp.exe")

        def game_in_front():
            front = wine.foreground()
            return front is not None and front.hwnd == game_window.hwnd
        # The game's own activation settles before the start window is brought forward for the click.
        GameLog(game_log).wait_ready()
        wait_until(game_in_front, 10, "the game in the foreground after its start")
        wine.focus("title:" + START_TITLE)
        wait_until(lambda: (wine.foreground() or game_window).hwnd == start.hwnd, 10, "the start window in front")
        cafe = m.open(CAFE)
        m.check_registered_by_the_system_tool(2)
        wait_until(game_in_front, 10, "the game in the foreground")
        cafe_controls = m.controls_by_name(cafe, CAFE)

        # F10, F11, F3 act on the café window, opened last; each press flips its toggle, which shows its
        # tick on the screen and answers BM_GETCHECK from this process with what it shows.
        def flip(key, on):
            m.press(key)
            wait_until(lambda: m.toggle_states(cafe_controls)[key] == on, 15,
                       f"{key} switching the café toggle {'on' if on else 'off'}")
            answered = m.answered_states(cafe, cafe_controls)
            check(answered == m.toggle_states(cafe_controls),
                  f"after {key}: BM_GETCHECK answers {answered}, the screen shows {m.toggle_states(cafe_controls)}")
        check(m.answered_states(cafe, cafe_controls) == {"f10": False, "f11": False, "f3": False},
              f"café toggles answered at the start: {m.answered_states(cafe, cafe_controls)}")
        flip("f10", True)
        flip("f3", True)
        check(m.lobby_pictures_written(), "F3 on without the lobby pictures")
        wine.screenshot(work / "cafe_window.png")
        flip("f10", False)
        flip("f11", True)
        # The key-repeat workers reach the game in the foreground before F11 goes off again.
        seen = game_log.read_text(errors="replace").count("key down vk=0x26")
        wait_until(lambda: game_log.read_text(errors="replace").count("key down vk=0x26") > seen + 10, 15,
                   "the game receiving the repeated up-arrow key")
        flip("f11", False)
        flip("f3", False)
        wine.screenshot(work / "cafe_window_f3_off.png")

        # Text that is not a number is taken as typed.
        edit = cafe_controls["编辑框1"]["rect"]
        wine.click(edit[2] - 4, (edit[1] + edit[3]) // 2)
        wine.send_keys(["end", "x", "y"])
        wait_until(lambda: any(c["text"] == "10xy" for c in wine.controls("hwnd:" + cafe.hwnd)), 10, "the typed text")

        # Clicks and keys fast and in any order, on the windows as they have
        # been used (the game running, hotkeys and clicks behind them): the
        # window keeps answering, and every click and key still acts after it.
        # As fast as a person's fingers: no key goes down again sooner than
        # 100 ms after its release (F10: 45 + 15 + 45 ms around F3), and the
        # click between two rounds holds its button 100 ms.
        toggle = cafe_controls["图形按钮1"]["rect"]
        for _ in range(6):
            wine.click(toggle[0] + 7, toggle[1] + 7)
            wine.send_keys(["f10", "f3", "f10"], gap_ms=45, hold_ms=15)
        answer_ms = wine.answer_ms("hwnd:" + cafe.hwnd, 1000)
        print(f"measured: the café window answered a message {answer_ms} ms after the burst")
        check(len(wine.controls("hwnd:" + cafe.hwnd)) == len(CAFE["controls"]), "the café window stopped answering")
        # The burst's actions run one at a time in the order given and may still be queued. F11, which
        # the burst never pressed, runs after all of them: once it is on, each of the six F3 presses has
        # acted and F3 is off again. It is pressed with the game in front, as a player does, so the keys
        # it repeats go to the game rather than to the café window's focused button. F11 switches F10 off.
        wine.focus("process:GameApp.exe")
        m.press("f11")
        wait_until(lambda: m.toggle_states(cafe_controls)["f11"], 60, "F11 on behind the burst's queued actions")
        check(not m.lobby_pictures_written(), "F3 on after the burst's six presses of F3: a press did not act")
        wait_until(lambda: not m.checked(cafe_controls["图形按钮1"]), 10, "F10 off once F11 came on")
        flip("f11", False)
        flip("f10", True)

        # Close destroys only the café window. The home window comes back
        # through its edition button with its toggles untouched by the keys
        # that went to the café window.
        close = cafe_controls["图形按钮5"]["rect"]
        wine.click(close[0] + 16, close[1] + 12, to="hwnd:" + cafe.hwnd)
        try:
            wait_until(lambda: not [w for w in wine.find_windows("process:Velmora.exe") if w.hwnd == cafe.hwnd], 10,
                       "the café window closed by its close button after the burst")
        except TimeoutError:
            wine.screenshot(work / "cafe_not_closed.png")
            raise
        check(wine.find_windows("title:" + START_TITLE), "the start window closed with the café window")
        # Wine can hold the closing thread up to 2 s while it waits for the window's unmapping to be
        # confirmed; the start window answers again once that is over.
        wine.answer_ms("title:" + START_TITLE, 5000)
        check(m.open(HOME).hwnd == home.hwnd, "the home window closed with the café window")
        # Read once the restored window has painted over what the café window left on the screen.
        try:
            wait_until(lambda: not any(m.toggle_states(home_controls).values()), 5, "the home toggles shown off")
        except TimeoutError:
            wine.screenshot(work / "home_after_cafe.png")
            check(False, f"a café key changed a home toggle: {m.toggle_states(home_controls)}")
        check(len(m.registrations()) == 2, f"registrations: {m.registrations()}")

        game.kill()
    print("mode windows: controls, registration, game, hotkeys, typing, bursts, minimise and close as expected")
    print(f"screenshots: {work / 'home_window.png'} {work / 'cafe_window.png'} {work / 'cafe_window_f3_off.png'}")


if __name__ == "__main__":
    main()
