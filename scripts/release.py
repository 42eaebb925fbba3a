#!/usr/bin/env python3
"""Writes the release into dist/release: Velmora-<version>-<arch>.zip, one per
architecture, each holding exactly Velmora.exe, krnln.fnr, dm.dll and
说明.txt; Velmora-<version>-practice.zip, holding the practice game
GameApp.exe (its i686 build, for every Windows) and 练习说明.txt; and
Velmora-<version>-SHA256.txt, the SHA-256 of each archive in the form
`sha256sum -c` reads. The notes are user-guide/ files with the version
filled in, UTF-8 with a byte order mark and CR LF line ends, as Notepad reads
them. The version comes from the VERSION file, like the executable's version
block. Entries carry a fixed date, so the same files give the same archive.
Lists what it wrote."""
import argparse
import hashlib
import pathlib
import sys
import zipfile

from shipped_files import GUIDE_FOLDER, NOTES, PRACTICE_ARCH, PRACTICE_FILES, PRACTICE_NOTES, PROGRAM_FILES

REPO = pathlib.Path(__file__).resolve().parents[1]
ARCHES = ("i686", "x86_64")
FIXED_DATE = (2026, 1, 1, 0, 0, 0)


def add(archive: zipfile.ZipFile, name: str, data: bytes):
    entry = zipfile.ZipInfo(name, FIXED_DATE)
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.external_attr = 0o644 << 16
    archive.writestr(entry, data)


def notes_bytes(name: str, version: str) -> bytes:
    notes = (REPO / GUIDE_FOLDER / name).read_text(encoding="utf-8").replace("{version}", version)
    return b"\xef\xbb\xbf" + notes.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def write_archive(path: pathlib.Path, folder: pathlib.Path, programs, notes: str, version: str):
    missing = [n for n in programs if not (folder / n).is_file()]
    if missing:
        sys.exit(f"release: {', '.join(missing)} not built in {folder}")
    with zipfile.ZipFile(path, "w") as archive:
        for name in programs:
            add(archive, name, (folder / name).read_bytes())
        add(archive, notes, notes_bytes(notes, version))
    with zipfile.ZipFile(path) as archive:
        if archive.testzip() is not None or sorted(archive.namelist()) != sorted(tuple(programs) + (notes,)):
            sys.exit(f"release: {path} does not read back as written")
        print(f"{path}: {path.stat().st_size} bytes")
        for entry in archive.infolist():
            print(f"  {entry.filename:<12} {entry.file_size:>8} bytes")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=pathlib.Path, default=REPO / "dist")
    parser.add_argument("--out", type=pathlib.Path, help="where the archives go (default: DIST/release)")
    args = parser.parse_args()
    version = (REPO / "VERSION").read_text(encoding="ascii").split()[0]
    out = args.out or args.dist / "release"
    out.mkdir(parents=True, exist_ok=True)
    archives = []
    for arch in ARCHES:
        archives.append(out / f"Velmora-{version}-{arch}.zip")
        write_archive(archives[-1], args.dist / arch, PROGRAM_FILES, NOTES, version)
    archives.append(out / f"Velmora-{version}-practice.zip")
    write_archive(archives[-1], args.dist / PRACTICE_ARCH, PRACTICE_FILES, PRACTICE_NOTES, version)
    sums = out / f"Velmora-{version}-SHA256.txt"
    sums.write_text("".join(f"{hashlib.sha256(a.read_bytes()).hexdigest()}  {a.name}\n" for a in archives),
                    encoding="ascii")
    print(f"{sums}:")
    print(sums.read_text(encoding="ascii"), end="")


if __name__ == "__main__":
    main()
