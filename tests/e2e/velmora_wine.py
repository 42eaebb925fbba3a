"""Run Windows programs under Wine for Velmora's end-to-end tests and demo.

A WineSession owns, for its lifetime: an exclusive lock on the shared Wine
prefix (build/wineprefix, created once), an Xvfb display when DISPLAY is not
set, the programs it started and the helper programs velmora-input.exe and
velmora-inspect.exe, which it keeps running and drives through a pipe.
Every program of a session runs inside one Wine virtual desktop (set in the
prefix's registry), which stacks, raises and routes clicks as Windows does.
VELMORA_WINE_DESKTOP=WIDTHxHEIGHT runs the sessions in a desktop of that
size, =none on the bare X server (where a window brought forward is never
raised). Standard library only.

    with WineSession() as wine:
        game = wine.start(wine.dist / "GameApp.exe", "--log", wine.windows_path(log))
        window = wine.find_window("process:GameApp.exe")
        wine.send_keys(["left", "up"], to="process:GameApp.exe")
        print(wine.pixel(window.outer[0] + 30, window.outer[1] + 580))
        wine.screenshot(png)
"""

from __future__ import annotations

import dataclasses
import fcntl
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from typing import Callable, Iterable, Sequence, TypeVar

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
from shipped_files import PROGRAM_FILES  # noqa: E402  (the files a release ships)

ARCHES = ("x86_64", "i686")
# Each architecture's Wine loader and prefix kind. The 64-bit Wine server
# serves 32-bit programs too. 32-bit Wine's Linux programs are i386 code,
# which a machine without IA-32 emulation runs only through qemu-i386
# registered with binfmt_misc.
WINE_LOADERS = {"x86_64": "/usr/lib/wine/wine64", "i686": "/usr/lib/wine/wine"}
WINE_ARCHES = {"x86_64": "win64", "i686": "win32"}
WINESERVER = "/usr/lib/wine/wineserver64"
BINFMT_I386 = pathlib.Path("/proc/sys/fs/binfmt_misc/qemu-i386")
DLL_OVERRIDES = "mscoree=d;mshtml=d;winemenubuilder.exe=d"
SKIP = 77  # the exit code CTest is told means "skipped"

# The virtual desktop. On the bare X server without a window manager a window
# brought forward is never raised and a click goes to whichever window X shows
# on top; in a virtual desktop Wine draws every window into one X window and
# stacks them itself, as Windows does. Its size holds the practice game at the
# bottom-right place the dance tests give it (480, 424; 800 x 600) beside the
# start and mode windows at (50, 50) at every DPI in DESKTOP_DPIS.
DESKTOP_NAME = "Velmora"
DESKTOP_SIZE = (1280, 1024)
DESKTOP = "1280x1024"
DESKTOP_DPIS = (96, 120, 144, 192, 288)
BARE_X = "none"

# What a session of the helper with the practice game needs in the dist folder.
HELPER_AND_GAME = PROGRAM_FILES + ("GameApp.exe", "tools/velmora-input.exe", "tools/velmora-inspect.exe")

T = TypeVar("T")


class HarnessError(RuntimeError):
    pass


# Deadlines are multiplied by this: 32-bit Wine runs its Linux side under an
# emulator, several times slower than the product on a real processor.
EMULATED_SLOWDOWN = {"x86_64": 1.0, "i686": 3.0}
deadline_scale = 1.0
# Takes a screenshot when a wait times out, naming it in the error: set by the open session.
screenshot_at_timeout: Callable[[str], pathlib.Path | None] | None = None


def wait_until(condition: Callable[[], T], timeout: float, what: str, interval: float = 0.05) -> T:
    """Polls `condition` until it returns something true; raises after `timeout` seconds (times the
    session's deadline scale), with a screenshot of the moment when a session is open."""
    timeout *= deadline_scale
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            message = f"timed out after {timeout:.1f} s waiting for {what}"
            shot = screenshot_at_timeout(what) if screenshot_at_timeout else None
            raise TimeoutError(message + (f" (screenshot {shot})" if shot else ""))
        time.sleep(interval)


def retry_environment_step(step: Callable[[], T], reason: str, undo: Callable[[], None]) -> T:
    """Runs a step that sets up the environment, not the product (a display, the Wine server), and runs
    it once more when it fails, naming the reason. Assertions about the product are never retried."""
    try:
        return step()
    except (HarnessError, TimeoutError, OSError, subprocess.SubprocessError) as error:
        print(f"harness: {reason} ({error}); retrying that step once", file=sys.stderr, flush=True)
        undo()
        return step()


def parse_fields(text: str) -> dict[str, str]:
    """key=value pairs of a line; values may be double-quoted with backslash escapes."""
    fields = {}
    for match in re.finditer(r'(\w+)=("(?:[^"\\]|\\.)*"|\S*)', text):
        value = match.group(2)
        if value.startswith('"'):
            value = re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), value[1:-1])
        fields[match.group(1)] = value
    return fields


def rect(text: str) -> tuple[int, int, int, int]:
    left, top, right, bottom = (int(v) for v in text.split(","))
    return left, top, right, bottom


@dataclasses.dataclass
class Window:
    hwnd: str
    pid: int
    process: str
    title: str
    outer: tuple[int, int, int, int]   # GetWindowRect, screen coordinates
    client: tuple[int, int, int, int]  # client area, screen coordinates
    minimised: bool = False

    @staticmethod
    def parse(line: str) -> "Window":
        f = parse_fields(line)
        return Window(f["hwnd"], int(f["pid"]), f["process"], f["title"], rect(f["outer"]), rect(f["client"]),
                      f.get("minimised") == "1")


def desktop_size(setting: str | None) -> tuple[int, int] | None:
    """The virtual desktop a setting asks for: None (the bare X server) for "none", else WIDTHxHEIGHT."""
    if setting == BARE_X:
        return None
    match = re.fullmatch(r"(\d+)x(\d+)", setting)
    if not match or min(int(match.group(1)), int(match.group(2))) == 0:
        raise HarnessError(f"VELMORA_WINE_DESKTOP is WIDTHxHEIGHT or {BARE_X}, not {setting!r}")
    return int(match.group(1)), int(match.group(2))


def check_dpi_fits(desktop: tuple[int, int] | None, dpi: int):
    """The desktop was sized for the windows at DESKTOP_DPIS only: any other DPI fails before a program starts."""
    if desktop is not None and dpi not in DESKTOP_DPIS:
        raise HarnessError(f"the {desktop[0]}x{desktop[1]} desktop is sized for the game and the helper's windows "
                           f"at {' and '.join(map(str, DESKTOP_DPIS))} DPI, not at {dpi} DPI")


def check_on_desktop(window: Window, desktop: tuple[int, int] | None):
    """A window reaching past the desktop's edge fails the test, naming it and its size: what a test would
    click or read there is not on the screen. A minimised window has no place on it."""
    if desktop is None or window.minimised:
        return
    left, top, right, bottom = window.outer
    if left < 0 or top < 0 or right > desktop[0] or bottom > desktop[1]:
        raise HarnessError(f"the window {window.title!r} ({window.process}, {window.hwnd}) at ({left}, {top}), "
                           f"{right - left}x{bottom - top}, reaches past the edge of the "
                           f"{desktop[0]}x{desktop[1]} desktop")


def check_point_on_desktop(x: int, y: int, desktop: tuple[int, int] | None):
    if desktop is not None and not (0 <= x < desktop[0] and 0 <= y < desktop[1]):
        raise HarnessError(f"the point ({x}, {y}) lies outside the {desktop[0]}x{desktop[1]} desktop")


@dataclasses.dataclass
class Bitmap:
    """A 24-bit BMP file read into rows of (r, g, b), top row first."""
    width: int
    height: int
    rows: list[list[tuple[int, int, int]]]

    def at(self, x: int, y: int) -> tuple[int, int, int]:
        return self.rows[y][x]

    @staticmethod
    def read(path: pathlib.Path) -> "Bitmap":
        data = pathlib.Path(path).read_bytes()
        if len(data) < 54 or data[:2] != b"BM":
            raise HarnessError(f"{path} is not a BMP file")
        offset, = struct.unpack_from("<I", data, 10)
        width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        if bits != 24 or compression != 0 or width <= 0 or height == 0:
            raise HarnessError(f"{path}: only uncompressed 24-bit BMP files are read")
        stride = (width * 3 + 3) & ~3
        if offset + stride * abs(height) > len(data):
            raise HarnessError(f"{path} is cut short")
        rows = []
        for row in range(abs(height)):
            start = offset + row * stride
            rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                         for x in range(width)])
        if height > 0:
            rows.reverse()  # stored bottom-up
        return Bitmap(width, abs(height), rows)


class Helper:
    """A long-lived helper program driven one command a line through its standard input."""

    def __init__(self, session: "WineSession", exe: pathlib.Path):
        self.exe = exe
        self.process = subprocess.Popen([session.wine, str(exe), "--stdin"], env=session.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        encoding="utf-8", bufsize=1)

    def call(self, *words: str) -> list[str]:
        """Runs one command; its output lines, or HarnessError with the helper's reason."""
        line = " ".join('"' + w.replace('"', "") + '"' if (" " in w or not w) else w for w in words)
        if self.process.poll() is not None:
            raise HarnessError(f"{self.exe.name} has ended")
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        out = []
        while True:
            reply = self.process.stdout.readline()
            if not reply:
                raise HarnessError(f"{self.exe.name} ended during: {line}")
            reply = reply.rstrip("\n")
            if reply == "ok":
                return out
            if reply.startswith("error: "):
                raise HarnessError(f"{self.exe.name} {line}: {reply[7:]}")
            out.append(reply)

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.close()
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class Program:
    """A Windows program started under Wine."""

    def __init__(self, wine: str, args: Sequence[str], env: dict, stdout, stderr):
        self.args = list(args)
        self.process = subprocess.Popen([wine, *self.args], env=env, stdout=stdout, stderr=stderr,
                                        stdin=subprocess.DEVNULL, start_new_session=True)

    @property
    def returncode(self):
        return self.process.poll()

    def wait(self, timeout: float) -> int:
        timeout *= deadline_scale
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.args[0]} still running after {timeout:.1f} s") from None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class WineSession:
    def __init__(self, dist: pathlib.Path | None = None, prefix: pathlib.Path | None = None,
                 work: pathlib.Path | None = None, dpi: int = 96, desktop: str = DESKTOP):
        self.dist = pathlib.Path(dist or os.environ.get("VELMORA_DIST_DIR", REPO / "dist" / "x86_64"))
        self.arch = arch_of(self.dist)
        self.wine = WINE_LOADERS[self.arch]
        global deadline_scale
        deadline_scale = EMULATED_SLOWDOWN[self.arch]
        self.prefix = pathlib.Path(prefix or os.environ.get("VELMORA_WINEPREFIX", default_prefix(self.arch)))
        self.work = pathlib.Path(work or REPO / "build" / "e2e")
        self.work.mkdir(parents=True, exist_ok=True)
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES=DLL_OVERRIDES, WINEARCH=WINE_ARCHES[self.arch])
        self.desktop = desktop_size(os.environ.get("VELMORA_WINE_DESKTOP") or desktop)
        check_dpi_fits(self.desktop, dpi)
        self.dpi = dpi
        self._timeouts = 0
        self._lock = None
        self._xvfb = None
        self._programs: list[Program] = []
        self._helpers: dict[str, Helper] = {}

    # Life cycle -----------------------------------------------------------

    def __enter__(self) -> "WineSession":
        try:
            self._lock_prefix()
            if not self.env.get("DISPLAY"):
                retry_environment_step(self._start_xvfb, "Xvfb did not start", self._stop_xvfb)
            self._ensure_prefix()
            self._set_desktop()
            self._set_dpi()
            self._forget_settings()
            # A long-lived Windows process keeps one wineserver and one set of Wine's own
            # services up for the whole session; without it each program start may meet a
            # server that is shutting down.
            if (self.dist / "tools" / "velmora-inspect.exe").exists():
                retry_environment_step(lambda: self.helper("velmora-inspect").call("ping"),
                                       "the Wine server did not start", self._stop_wine)
        except BaseException:
            self.close()
            raise
        global screenshot_at_timeout
        screenshot_at_timeout = self._timeout_screenshot
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        global screenshot_at_timeout
        if screenshot_at_timeout == self._timeout_screenshot:
            screenshot_at_timeout = None
        if self._lock is not None:
            self._stop_wine()
        else:
            self._stop_programs()
        self._stop_xvfb()
        if self._lock is not None:
            self._lock.close()  # releases the flock
            self._lock = None

    def _stop_programs(self):
        for helper in self._helpers.values():
            helper.close()
        self._helpers.clear()
        for program in self._programs:
            program.kill()
        self._programs.clear()

    def _stop_wine(self):
        self._stop_programs()
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            subprocess.run([WINESERVER, "-w"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            pass

    def _stop_xvfb(self):
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None

    def _forget_settings(self):
        """The helper keeps the user's settings (delay text, hitting choice) in the prefix: every session
        starts from the described ones, whatever an earlier test chose."""
        for kept in (self.prefix / "drive_c" / "users").glob("*/AppData/Roaming/Velmora/settings.txt"):
            kept.unlink()

    def _lock_prefix(self):
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        self._lock = open(str(self.prefix) + ".lock", "w")
        fcntl.flock(self._lock, fcntl.LOCK_EX)

    @property
    def display_server_pid(self) -> int | None:
        """The Xvfb this session started; None when it runs on a display of the caller's."""
        return self._xvfb.pid if self._xvfb is not None else None

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        width, height = (max(a, b) for a, b in zip(self.desktop or DESKTOP_SIZE, DESKTOP_SIZE))
        self._xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                                       "-nolisten", "tcp"], pass_fds=(write_end,),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            number = display_pipe.readline().strip()  # Xvfb writes it once it accepts connections
        if not number.isdigit():
            raise HarnessError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _ensure_prefix(self):
        """Creates the prefix once. One left over from an earlier run is used when it was completed for
        this architecture; one half made (no marker) or made for the other architecture is made anew."""
        ready = self.prefix / ".velmora-ready"
        if ready.exists() and prefix_arch(self.prefix) == WINE_ARCHES[self.arch]:
            return
        if self.prefix.exists():
            print(f"harness: making the prefix {self.prefix} anew (left unfinished or made for another "
                  f"architecture)", file=sys.stderr, flush=True)
            subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.rmtree(self.prefix)
        subprocess.run([self.wine, "wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=120)
        ready.write_text("created by tests/e2e/velmora_wine.py\n")

    def _set_desktop(self):
        """Makes every program of the prefix start in the virtual desktop `self.desktop` (on the bare X
        server when None). A marker in the prefix remembers the setting: the registry is written only when
        it changes."""
        marker = self.prefix / ".velmora-desktop"
        wanted = f"{self.desktop[0]}x{self.desktop[1]}" if self.desktop else BARE_X
        current = marker.read_text().strip() if marker.exists() else BARE_X
        if current == wanted:
            return
        explorer = r"HKCU\Software\Wine\Explorer"
        if self.desktop:
            steps = [(explorer + r"\Desktops", "/v", DESKTOP_NAME, "/d", wanted),
                     (explorer, "/v", "Desktop", "/d", DESKTOP_NAME)]
            verb = "add"
        else:
            steps = [(explorer, "/v", "Desktop")]
            verb = "delete"
        for step in steps:
            result = self.run("reg", verb, *step, "/f")
            if result.returncode != 0:
                raise HarnessError(f"cannot set the virtual desktop to {wanted}: {result.stderr.strip()}")
        marker.write_text(wanted + "\n")

    def _set_dpi(self):
        """Gives the programs of this session the screen DPI `self.dpi` (Wine reads it at each program's
        start). A marker in the prefix remembers a DPI other than 96, so the next session puts 96 back
        even when the one that changed it did not end cleanly."""
        marker = self.prefix / ".velmora-dpi"
        current = int(marker.read_text()) if marker.exists() else 96
        if current == self.dpi:
            return
        result = self.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                          "/d", str(self.dpi), "/f")
        if result.returncode != 0:
            raise HarnessError(f"cannot set the DPI to {self.dpi}: {result.stderr.strip()}")
        if self.dpi == 96:
            marker.unlink()
        else:
            marker.write_text(f"{self.dpi}\n")

    # Programs -------------------------------------------------------------

    @staticmethod
    def windows_path(path: os.PathLike | str) -> str:
        """The name Windows programs use for a Linux path (Wine maps / to drive Z:)."""
        return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")

    def start(self, exe: os.PathLike | str, *args: str, stdout=None, stderr=None) -> Program:
        program = Program(self.wine, [str(exe), *args], self.env, stdout, stderr)
        self._programs.append(program)
        return program

    def stop(self, program: Program, target: str, timeout: float = 10) -> int | None:
        """Asks the program's window (`target`) to close and waits; kills it after `timeout`."""
        if program.returncode is None:
            try:
                self.close_window(target)
                return program.wait(timeout)
            except (HarnessError, TimeoutError):
                pass
        program.kill()
        return program.returncode

    def run(self, exe: os.PathLike | str, *args: str, timeout: float = 60) -> subprocess.CompletedProcess:
        """Runs a program to its end; its output is collected in files, not pipes, because Wine's
        own background services inherit the output handles and would hold a pipe open."""
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            program = Program(self.wine, [str(exe), *args], self.env, out, err)
            try:
                code = program.wait(timeout)
            finally:
                program.kill()
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess([str(exe), *args], code, out.read(), err.read())

    def helper(self, name: str) -> Helper:
        if name not in self._helpers:
            exe = self.dist / "tools" / f"{name}.exe"
            if not exe.exists():
                raise HarnessError(f"{exe} is missing: build the {self.arch} configuration")
            self._helpers[name] = Helper(self, exe)
        return self._helpers[name]

    def inspect(self, *words: str) -> list[str]:
        return self.helper("velmora-inspect").call(*words)

    def input(self, *words: str) -> list[str]:
        return self.helper("velmora-input").call(*words)

    # Windows and the screen -----------------------------------------------

    def find_windows(self, target: str) -> list[Window]:
        """The visible windows of the target; HarnessError when one reaches past the desktop's edge."""
        try:
            found = [Window.parse(line) for line in self.inspect("find", target)]
        except HarnessError:
            return []
        for window in found:
            check_on_desktop(window, self.desktop)
        return found

    def foreground(self) -> Window | None:
        """The foreground window; None while there is none (the activation moving between windows)."""
        try:
            return Window.parse(self.inspect("foreground")[0])
        except HarnessError:
            return None

    def find_window(self, target: str, timeout: float = 20) -> Window:
        return wait_until(lambda: (self.find_windows(target) or [None])[0], timeout, f"a window for {target}")

    def controls(self, target: str) -> list[dict]:
        out = []
        for line in self.inspect("controls", target):
            fields = parse_fields(line)
            fields["rect"] = rect(fields["rect"])
            out.append(fields)
        return out

    def move_window(self, target: str, x: int, y: int):
        """Moves the target's top-left corner to a screen point (keeps its size and z-order)."""
        self.inspect("move", target, str(x), str(y))

    def answer_ms(self, target: str, within_ms: int = 1000) -> int:
        """How long the target's thread took to answer WM_NULL; HarnessError when it did not within the time."""
        return int(parse_fields(self.inspect("answers", target, str(within_ms))[0])["ms"])

    def keys_down(self, codes: Iterable[int]) -> list[int]:
        """Which of these virtual keys are down, as the system's key state says."""
        down = parse_fields(self.inspect("keys", *(str(code) for code in codes))[0])["down"]
        return [int(code, 16) for code in down.split(",") if code]

    def pixels(self, points: Iterable[tuple[int, int]]) -> list[tuple[int, int, int] | None]:
        words = [str(v) for point in points for v in point]
        out = []
        for line in self.inspect("pixel", *words):
            f = parse_fields(line)
            out.append((int(f["r"]), int(f["g"]), int(f["b"])) if "r" in f else None)
        return out

    def pixel(self, x: int, y: int) -> tuple[int, int, int] | None:
        return self.pixels([(x, y)])[0]

    def capture(self, area: tuple[int, int, int, int], path: pathlib.Path) -> Bitmap:
        """Captures a screen rectangle (left, top, right, bottom) from inside Wine."""
        self.inspect("capture", *(str(v) for v in area), self.windows_path(path))
        return Bitmap.read(path)

    def screenshot_command(self, path: pathlib.Path) -> list[str]:
        """ImageMagick's command saving the virtual desktop as drawn (its X window), or the whole X screen
        when the session runs on the bare X server."""
        window = f"{DESKTOP_NAME} - Wine desktop" if self.desktop else "root"
        return ["import", "-window", window, str(path)]

    def screenshot(self, path: pathlib.Path) -> pathlib.Path:
        subprocess.run(self.screenshot_command(path), env=self.env, check=True, timeout=30)
        return path

    def _timeout_screenshot(self, what: str) -> pathlib.Path | None:
        """The screen when a wait for `what` timed out, numbered in the order of the session's time-outs."""
        self._timeouts += 1
        name = re.sub(r"[^A-Za-z0-9]+", "-", what).strip("-")[:48]
        path = self.work / f"timeout-{self._timeouts}-{name}.png"
        try:
            return self.screenshot(path)
        except (OSError, subprocess.SubprocessError) as error:
            print(f"harness: no screenshot at the time-out ({error})", file=sys.stderr, flush=True)
            return None

    def dismiss_message(self, timeout: float = 10, process: str | None = None, button: str | None = None) -> dict:
        """Presses the default (or the named) button of a message box; returns its title, text and button."""
        words = ["dismiss", "--timeout", str(int(timeout * deadline_scale * 1000))]
        if process:
            words += ["--process", process]
        if button:
            words += ["--button", button]
        return parse_fields(self.inspect(*words)[0])

    def close_window(self, target: str):
        self.inspect("close", target)

    # Input ----------------------------------------------------------------

    # The input driver presses as a person does for the whole session: a key or mouse button goes down
    # again no sooner than 100 ms after its release (a shorter gap waits), a click lasts 100 ms.

    def send_keys(self, keys: Sequence[str], to: str | None = None, gap_ms: int = 30, hold_ms: int = 20):
        words = ["keys", "--gap", str(gap_ms), "--hold", str(hold_ms)]
        if to:
            words += ["--to", to]
        self.input(*words, *keys)

    def click(self, x: int, y: int, to: str | None = None, right: bool = False):
        check_point_on_desktop(x, y, self.desktop)
        words = ["click"] + (["--to", to] if to else []) + (["--right"] if right else []) + [str(x), str(y)]
        self.input(*words)

    def point(self, x: int, y: int):
        """Moves the pointer to a screen point, as a hand on the mouse does, without a click."""
        check_point_on_desktop(x, y, self.desktop)
        self.input("point", str(x), str(y))

    def drag(self, start: tuple[int, int], end: tuple[int, int]):
        """Presses the left button at `start`, carries the pointer to `end` in steps, releases it there."""
        for point in (start, end):
            check_point_on_desktop(*point, self.desktop)
        self.input("drag", *(str(v) for v in (*start, *end)))

    def focus(self, target: str):
        self.input("focus", target)


def arch_of(dist: pathlib.Path) -> str:
    """The architecture of a dist folder, from its name (dist/i686, dist/x86_64)."""
    return dist.name if dist.name in ARCHES else os.environ.get("VELMORA_ARCH", "x86_64")


def default_prefix(arch: str) -> pathlib.Path:
    return REPO / "build" / ("wineprefix" if arch == "x86_64" else f"wineprefix-{arch}")


def prefix_arch(prefix: pathlib.Path) -> str | None:
    """win32 or win64, as the prefix's system registry records it; None when there is none."""
    try:
        with open(prefix / "system.reg", encoding="utf-8", errors="replace") as registry:
            for line in registry:
                if line.startswith("#arch="):
                    return line.strip()[len("#arch="):]
    except OSError:
        pass
    return None


def missing_for_32_bit_wine() -> list[str]:
    """What this machine lacks to run 32-bit Wine, each with what provides it."""
    missing = []
    if not os.path.exists(WINE_LOADERS["i686"]):
        missing.append(f"{WINE_LOADERS['i686']} (Debian package wine32:i386)")
    if not shutil.which("qemu-i386"):
        missing.append("qemu-i386 (Debian package qemu-user, version 10 from backports)")
    registered = (BINFMT_I386.parent.joinpath("register").exists() and BINFMT_I386.exists()
                  and "enabled" in BINFMT_I386.read_text().split("\n"))
    if registered or runs_i386_natively():
        return missing
    if not BINFMT_I386.parent.joinpath("register").exists():
        missing.append(f"the binfmt_misc file system mounted on {BINFMT_I386.parent}")
    else:
        missing.append(f"qemu-i386 registered for i386 programs in {BINFMT_I386.parent}")
    return missing


# A 91-byte i386 ELF program that only exits with 0 (scripts/setup.sh runs the same).
I386_EXIT_0 = bytes.fromhex(
    "7f454c46010101000000000000000000020003000100000054800408340000000000000000000000340020000100"
    "000000000000010000000000000000800408008004085b0000005b000000050000000010000031db31c040cd80")


def runs_i386_natively() -> bool:
    """Whether the kernel runs a 32-bit program itself (asked only while no emulator is registered,
    which would run it instead)."""
    with tempfile.TemporaryDirectory() as folder:
        program = pathlib.Path(folder) / "exit0"
        program.write_bytes(I386_EXIT_0)
        program.chmod(0o755)
        try:
            return subprocess.run([str(program)], capture_output=True).returncode == 0
        except OSError:
            return False


def require_dist(dist: pathlib.Path, *names: str):
    """Exits with the skip code when the x86_64 Windows build is not there yet. The i686 tests never
    skip: what they lack (the build, 32-bit Wine, the emulator) is an error naming it."""
    arch = arch_of(dist)
    missing = [f"{n} (not built in {dist})" for n in names if not (dist / n).exists()]
    missing += [f"{tool} (not installed)" for tool in ("Xvfb", "import") if shutil.which(tool) is None]
    if not os.path.exists(WINE_LOADERS[arch]):
        missing.append(f"{WINE_LOADERS[arch]} (not installed)")
    elif arch == "i686":
        missing += missing_for_32_bit_wine()
    if not missing:
        return
    if arch == "i686":
        print("ERROR: the i686 end-to-end tests cannot run; missing: " + "; ".join(missing) +
              ". Run scripts/setup.sh as root and build with make build.", file=sys.stderr)
        raise SystemExit(1)
    print(f"SKIP: missing {'; '.join(missing)} (run the x86_64 cross build first)")
    raise SystemExit(SKIP)
