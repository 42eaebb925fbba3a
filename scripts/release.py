#!/usr/bin/env python3
"""Writes the release archives dist/release/Velmora-<version>-<arch>.zip, one
per architecture, each holding exactly Velmora.exe, krnln.fnr, dm.dll and
说明.txt (docs/说明.txt with the version filled in, UTF-8 with a byte order
mark and CR LF line ends, as Notepad reads it). The version comes from the
VERSION file, like the executable's version block. Entries carry a fixed
date, so the same files give the same archive. Lists what it wrote."""
import argparse
import pathlib
import sys
import zipfile

from shipped_files import NOTES, PROGRAM_FILES

REPO = pathlib.Path(__file__).resolve().parents[1]
ARCHES = ("i686", "x86_64")
FIXED_DATE = (2026, 1, 1, 0, 0, 0)


def add(archive: zipfile.ZipFile, name: str, data: bytes):
    entry = zipfile.ZipInfo(name, FIXED_DATE)
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.external_attr = 0o644 << 16
    archive.writestr(entry, data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist")
    parser.add_argument("--out", type=pathlib.Path, help="where the archives go (default: DIST/release)")
    args = parser.parse_args()
    version = (REPO / "VERSION").read_text(encoding="ascii").split()[0]
    notes = (REPO / "docs" / NOTES).read_text(encoding="utf-8").replace("{version}", version)
    notes_bytes = b"\xef\xbb\xbf" + notes.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    out = args.out or args.dist / "release"
    out.mkdir(parents=True, exist_ok=True)
    for arch in ARCHES:
        missing = [n for n in PROGRAM_FILES if not (args.dist / arch / n).is_file()]
        if missing:
            sys.exit(f"release: {', '.join(missing)} not built in {args.dist / arch}")
        path = out / f"Velmora-{version}-{arch}.zip"
        with zipfile.ZipFile(path, "w") as archive:
            for name in PROGRAM_FILES:
                add(archive, name, (args.dist / arch / name).read_bytes())
            add(archive, NOTES, notes_bytes)
        with zipfile.ZipFile(path) as archive:
            if archive.testzip() is not None or sorted(archive.namelist()) != sorted(PROGRAM_FILES + (NOTES,)):
                sys.exit(f"release: {path} does not read back as written")
            print(f"{path}: {path.stat().st_size} bytes")
            for entry in archive.infolist():
                print(f"  {entry.filename:<12} {entry.file_size:>8} bytes")


if __name__ == "__main__":
    main()
