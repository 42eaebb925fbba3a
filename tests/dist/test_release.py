#!/usr/bin/env python3
"""The release archives as `make release` writes them, opened with unzip:
exactly Velmora.exe, krnln.fnr, dm.dll and 说明.txt, the program files equal
to the built ones, the notes in UTF-8 with a byte order mark, naming the
version of the VERSION file and how to remove the plug-in's registration.
Fails when either architecture's build or unzip is missing: make test builds
both first."""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
from shipped_files import NOTES, PROGRAM_FILES  # noqa: E402

FILES = set(PROGRAM_FILES) | {NOTES}


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, required=True)
    args = parser.parse_args()
    arches = ("i686", "x86_64")
    missing = [f"{a}/{n}" for a in arches for n in PROGRAM_FILES
               if not (args.dist / a / n).is_file()]
    if missing or shutil.which("unzip") is None:
        print(f"FAIL: missing in {args.dist}: {missing}" if missing else "FAIL: unzip is not installed")
        sys.exit(1)
    version = (REPO / "VERSION").read_text().split()[0]
    with tempfile.TemporaryDirectory() as temp:
        out = pathlib.Path(temp)
        subprocess.run([sys.executable, str(REPO / "scripts" / "release.py"), "--dist", str(args.dist),
                        "--out", str(out)], check=True)
        check(sorted(p.name for p in out.iterdir()) == [f"Velmora-{version}-{a}.zip" for a in arches],
              f"archives: {sorted(p.name for p in out.iterdir())}")
        for arch in arches:
            archive = out / f"Velmora-{version}-{arch}.zip"
            subprocess.run(["unzip", "-tq", str(archive)], check=True)
            names = subprocess.run(["unzip", "-Z1", str(archive)], check=True, capture_output=True,
                                   text=True).stdout.split("\n")
            check(set(filter(None, names)) == FILES and len(list(filter(None, names))) == len(FILES),
                  f"{archive.name} holds {names}")
            unpacked = out / arch
            subprocess.run(["unzip", "-q", str(archive), "-d", str(unpacked)], check=True)
            for name in PROGRAM_FILES:
                check((unpacked / name).read_bytes() == (args.dist / arch / name).read_bytes(),
                      f"{archive.name}: {name} differs from the build")
            notes = (unpacked / "说明.txt").read_bytes()
            check(notes.startswith(b"\xef\xbb\xbf") and notes.count(b"\n") == notes.count(b"\r\n") > 0,
                  "说明.txt is not UTF-8 with a byte order mark and CR LF line ends")
            text = notes.decode("utf-8-sig")
            for needed in (version, "F10", "F11", "F3", "regsvr32 /u", "舞蹈功能家庭版", "舞蹈功能网吧版", "Velmora",
                           "English", "状态栏", "以管理员身份", "兼容性", "settings.txt"):
                check(needed in text, f"说明.txt lacks {needed!r}")
            check("{version}" not in text, "说明.txt still has the version placeholder")
            print(f"{archive.name}: {archive.stat().st_size} bytes, {sorted(FILES)}")


if __name__ == "__main__":
    main()
