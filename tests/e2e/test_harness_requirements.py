#!/usr/bin/env python3
"""The Wine harness's checks of what a test needs, without Wine: the i686
tests never skip — a machine without 32-bit Wine, qemu-i386 or binfmt_misc,
or without the i686 build, fails them with an error naming what is missing —
while a missing x86_64 build is still a skip; and a prefix's architecture is
read from its registry, so one left over for the other kind is made anew. A
machine that runs 32-bit programs itself needs no emulator registered."""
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


if __name__ == "__main__":
    unittest.main()
