#!/usr/bin/env python3
"""The release as `make release` writes it: four files. Each architecture's
archive, opened with unzip, holds exactly Velmora.exe, krnln.fnr, dm.dll and
说明.txt, the program files equal to the built ones, the notes in UTF-8 with
a byte order mark, naming the version of the VERSION file and how to remove
the plug-in's registration; the practice archive holds the i686 GameApp.exe
and its guide; the checksum file passes `sha256sum -c`. Fails when either
architecture's build, unzip or sha256sum is missing: make test builds both
first."""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
from shipped_files import NOTES, PRACTICE_ARCH, PRACTICE_FILES, PRACTICE_NOTES, PROGRAM_FILES  # noqa: E402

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
    missing += [f"{PRACTICE_ARCH}/{n}" for n in PRACTICE_FILES if not (args.dist / PRACTICE_ARCH / n).is_file()]
    tools = [t for t in ("unzip", "sha256sum") if shutil.which(t) is None]
    if missing or tools:
        print(f"FAIL: missing in {args.dist}: {missing}" if missing else f"FAIL: {tools} not installed")
        sys.exit(1)
    version = (REPO / "VERSION").read_text().split()[0]
    with tempfile.TemporaryDirectory() as temp:
        out = pathlib.Path(temp)
        subprocess.run([sys.executable, str(REPO / "scripts" / "release.py"), "--dist", str(args.dist),
                        "--out", str(out)], check=True)
        written = sorted(p.name for p in out.iterdir())
        check(written == sorted([f"Velmora-{version}-{a}.zip" for a in arches + ("practice",)]
                                + [f"Velmora-{version}-SHA256.txt"]), f"release files: {written}")
        sums = subprocess.run(["sha256sum", "-c", f"Velmora-{version}-SHA256.txt"], cwd=out, capture_output=True,
                              text=True)
        check(sums.returncode == 0 and sums.stdout.count(": OK") == 3, f"sha256sum -c: {sums.stdout}{sums.stderr}")
        practice = out / f"Velmora-{version}-practice.zip"
        subprocess.run(["unzip", "-tq", str(practice)], check=True)
        subprocess.run(["unzip", "-q", str(practice), "-d", str(out / "practice")], check=True)
        check(sorted(p.name for p in (out / "practice").iterdir()) == sorted(PRACTICE_FILES + (PRACTICE_NOTES,)),
              f"{practice.name} holds {sorted(p.name for p in (out / 'practice').iterdir())}")
        for name in PRACTICE_FILES:
            check((out / "practice" / name).read_bytes() == (args.dist / PRACTICE_ARCH / name).read_bytes(),
                  f"{practice.name}: {name} differs from the {PRACTICE_ARCH} build")
        guide = (out / "practice" / PRACTICE_NOTES).read_bytes()
        check(guide.startswith(b"\xef\xbb\xbf") and guide.count(b"\n") == guide.count(b"\r\n") > 0,
              f"{PRACTICE_NOTES} is not UTF-8 with a byte order mark and CR LF line ends")
        for needed in (version, "GameApp.exe", "Velmora.exe", "F10", "F3", "English"):
            check(needed in guide.decode("utf-8-sig"), f"{PRACTICE_NOTES} lacks {needed!r}")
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
