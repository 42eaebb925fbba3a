#!/usr/bin/env python3
"""The Wine harness's checks of what a test needs, without Wine: the i686
tests never skip — a machine without 32-bit Wine, qemu-i386 or binfmt_misc,
or without the i686 build, fails them with an error naming what is missing —
while a missing x86_64 build is still a skip; a prefix's architecture is
read from its registry, so one left over for the other kind is made anew; a
machine that runs 32-bit programs itself needs no emulator registered; and
what does not fit the virtual desktop (a window past its edge, a desktop
smaller than the windows, a DPI it was not sized for, a click outside it)
fails naming the window and the size."""
import contextlib
import io
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import velmora_wine  # noqa: E402


def run_require(dist: pathlib.Path, *names: str) -> tuple[int, str]:
    """require_dist's exit code (0 when it returns) and what it printed."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        try:
            velmora_wine.require_dist(dist, *names)
        except SystemExit as leaving:
            return int(leaving.code), out.getvalue()
    return 0, out.getvalue()


class RequireDist(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp())
        for arch in velmora_wine.ARCHES:
            (self.root / arch).mkdir()
            (self.root / arch / "Velmora.exe").write_bytes(b"MZ")
        self.loaders = {arch: self.root / f"wine-{arch}" for arch in velmora_wine.ARCHES}
        for loader in self.loaders.values():
            loader.write_text("")
        self.binfmt = self.root / "binfmt_misc"
        self.binfmt.mkdir()
        (self.binfmt / "register").write_text("")
        (self.binfmt / "qemu-i386").write_text("enabled\ninterpreter /usr/bin/qemu-i386\nflags: POCF\n")
        self.patches = [
            mock.patch.object(velmora_wine, "WINE_LOADERS", {a: str(p) for a, p in self.loaders.items()}),
            mock.patch.object(velmora_wine, "BINFMT_I386", self.binfmt / "qemu-i386"),
            mock.patch.object(velmora_wine.shutil, "which", lambda tool: "/usr/bin/" + tool),
            mock.patch.object(velmora_wine, "runs_i386_natively", lambda: self.native),
        ]
        self.native = False
        for patch in self.patches:
            patch.start()

    def tearDown(self):
        for patch in self.patches:
            patch.stop()

    def test_everything_present_returns(self):
        for arch in velmora_wine.ARCHES:
            self.assertEqual(run_require(self.root / arch, "Velmora.exe")[0], 0, arch)

    def test_i686_fails_naming_what_is_missing(self):
        cases = [
            ("no build", lambda: (self.root / "i686" / "Velmora.exe").unlink(), "Velmora.exe"),
            ("no 32-bit Wine", lambda: self.loaders["i686"].unlink(), "wine-i686"),
            ("binfmt_misc not mounted", lambda: (self.binfmt / "register").unlink(), "binfmt_misc file system"),
            ("qemu-i386 not registered", lambda: (self.binfmt / "qemu-i386").unlink(), "qemu-i386 registered"),
            ("registration disabled", lambda: (self.binfmt / "qemu-i386").write_text("disabled\n"),
             "qemu-i386 registered"),
        ]
        for what, break_it, named in cases:
            with self.subTest(what):
                self.tearDown()  # the patches of the one before, or of the test's own set-up
                self.setUp()
                break_it()
                code, printed = run_require(self.root / "i686", "Velmora.exe")
                self.assertEqual(code, 1, printed)
                self.assertIn("ERROR", printed)
                self.assertIn(named, printed)
                self.tearDown()

    def test_a_machine_running_32_bit_code_itself_needs_no_emulator_registered(self):
        self.native = True
        (self.binfmt / "qemu-i386").unlink()
        (self.binfmt / "register").unlink()
        self.assertEqual(run_require(self.root / "i686", "Velmora.exe")[0], 0)

    def test_the_probe_program_runs_here(self):
        """The probe itself is a good program: here it runs (natively or through the registered emulator)."""
        self.patches[-1].stop()
        self.patches.pop()
        self.assertTrue(velmora_wine.runs_i386_natively())

    def test_missing_x86_64_build_is_a_skip(self):
        (self.root / "x86_64" / "Velmora.exe").unlink()
        code, printed = run_require(self.root / "x86_64", "Velmora.exe")
        self.assertEqual(code, velmora_wine.SKIP, printed)


class PrefixArch(unittest.TestCase):
    def test_read_from_the_system_registry(self):
        root = pathlib.Path(tempfile.mkdtemp())
        self.assertIsNone(velmora_wine.prefix_arch(root))  # half made: no registry yet
        for arch in ("win32", "win64"):
            (root / "system.reg").write_text(f"WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                                             f"#arch={arch}\n\n[Software]\n")
            self.assertEqual(velmora_wine.prefix_arch(root), arch)

    def test_architecture_from_the_dist_folder(self):
        self.assertEqual(velmora_wine.arch_of(pathlib.Path("/x/dist/i686")), "i686")
        self.assertEqual(velmora_wine.arch_of(pathlib.Path("/x/dist/x86_64")), "x86_64")


class VirtualDesktop(unittest.TestCase):
    @staticmethod
    def window(outer, minimised=False):
        return velmora_wine.Window("0x1234", 7, "GameApp.exe", "GameApp - Velmora practice stage", outer, outer,
                                   minimised)

    def test_size_from_the_environment(self):
        cases = [(velmora_wine.DESKTOP, velmora_wine.DESKTOP_SIZE), ("none", None), ("1024x768", (1024, 768))]
        for setting, size in cases:
            self.assertEqual(velmora_wine.desktop_size(setting), size, setting)
        for bad in ("", "1024", "1024x", "x768", "0x768", "big", "1024 x 768"):
            with self.assertRaises(velmora_wine.HarnessError, msg=bad) as raised:
                velmora_wine.desktop_size(bad)
            self.assertIn(repr(bad), str(raised.exception))

    def test_window_past_the_edge_fails_naming_it_and_the_size(self):
        desktop = velmora_wine.DESKTOP_SIZE
        fits = [(480, 424, 1280, 1024), (0, 0, 800, 600), (50, 50, 380, 308)]
        for outer in fits:
            velmora_wine.check_on_desktop(self.window(outer), desktop)
        velmora_wine.check_on_desktop(self.window((-32000, -32000, -31840, -31973), minimised=True), desktop)
        past = [(481, 424, 1281, 1024), (480, 425, 1280, 1025), (-1, 40, 799, 640), (40, -8, 840, 592),
                (1300, 40, 2100, 640)]
        for outer in past:
            with self.assertRaises(velmora_wine.HarnessError, msg=str(outer)) as raised:
                velmora_wine.check_on_desktop(self.window(outer), desktop)
            message = str(raised.exception)
            self.assertIn("GameApp - Velmora practice stage", message)
            self.assertIn(f"{outer[2] - outer[0]}x{outer[3] - outer[1]}", message)
            self.assertIn("1280x1024 desktop", message)
        velmora_wine.check_on_desktop(self.window(past[0]), None)  # the bare X server: no edge to check

    def test_desktop_smaller_than_the_windows(self):
        with self.assertRaises(velmora_wine.HarnessError) as raised:
            velmora_wine.check_on_desktop(self.window((480, 424, 1280, 1024)), velmora_wine.desktop_size("1024x768"))
        self.assertIn("1024x768 desktop", str(raised.exception))

    def test_dpi_the_desktop_was_not_sized_for(self):
        for dpi in velmora_wine.DESKTOP_DPIS:
            velmora_wine.check_dpi_fits(velmora_wine.DESKTOP_SIZE, dpi)
        for dpi in (72, 100, 200):
            with self.assertRaises(velmora_wine.HarnessError, msg=dpi) as raised:
                velmora_wine.check_dpi_fits(velmora_wine.DESKTOP_SIZE, dpi)
            self.assertIn(f"not at {dpi} DPI", str(raised.exception))
            self.assertIn("1280x1024 desktop", str(raised.exception))
        velmora_wine.check_dpi_fits(None, 120)

    def test_point_outside_the_desktop(self):
        velmora_wine.check_point_on_desktop(1279, 1023, velmora_wine.DESKTOP_SIZE)
        for point in ((1280, 10), (10, 1024), (-1, 5)):
            with self.assertRaises(velmora_wine.HarnessError, msg=str(point)) as raised:
                velmora_wine.check_point_on_desktop(*point, velmora_wine.DESKTOP_SIZE)
            self.assertIn(f"({point[0]}, {point[1]})", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
