#!/usr/bin/env python3
"""End to end under Wine: where Velmora.exe looks for its runtime, and that
every failure ends the same way (the one message box, exit code -1).

Each case lays out a fresh folder tree with a copy of Velmora.exe (under the
case's file name) and fake runtimes, sets or removes the installation key,
runs the loader and reads what happened: the exit code (each fake runtime
that accepts the image exits with its own code), the message box, and
whether a rejected runtime was released again."""
import dataclasses
import os
import pathlib
import shutil
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import e2e_setup  # noqa: E402
from e2e_setup import check  # noqa: E402
from pe_file import PeFile  # noqa: E402
from velmora_wine import WineSession  # noqa: E402

KEY = r"HKCU\Software\Tarnwick\E\Install"
MESSAGE = "Not found the kernel library or the kernel library is invalid!"
FAILED = 255  # exit code -1 as the Linux side sees it


@dataclasses.dataclass
class Case:
    name: str
    exe: str                      # the loader's path inside the case folder
    files: dict                   # path inside the case folder -> fake runtime name, or "real"
    registry: str | None = None   # "Path" value; None: no key. The case folder in Windows form: {root}
                                  # absolute, {relative} from the current folder, {rooted} without the drive
    exit_code: int = FAILED
    freed: str | None = None      # a fake that must have been released with FreeLibrary
    patch: str | None = None      # corrupt the copy's image: "magic", "chain", "size"


CASES = [
    # The runtime beside the executable wins; the registry would lead to another one.
    Case("beside", "app/Velmora.exe", {"app/krnln.fnr": "exits42", "inst/krnln.fne": "exits43"},
         registry="{root}\\inst", exit_code=42),
    Case("registry", "app/Velmora.exe", {"inst/krnln.fne": "exits43"}, registry="{root}\\inst", exit_code=43),
    Case("registry backslash", "app/Velmora.exe", {"inst/krnln.fne": "exits43"}, registry="{root}\\inst\\",
         exit_code=43),
    # The file name in the registry folder is krnln.fne, not krnln.fnr.
    Case("registry wrong name", "app/Velmora.exe", {"inst/krnln.fnr": "exits43"}, registry="{root}\\inst"),
    Case("registry empty", "app/Velmora.exe", {"krnln.fne": "exits43"}, registry=""),
    # A folder that is not absolute would send LoadLibraryA along the search
    # order; it is refused although it leads to a runtime from here.
    Case("registry relative", "app/Velmora.exe", {"inst/krnln.fne": "exits43"}, registry="{relative}\\inst"),
    Case("registry without drive", "app/Velmora.exe", {"inst/krnln.fne": "exits43"}, registry="{rooted}\\inst"),
    Case("nothing", "app/Velmora.exe", {}),
    Case("no export", "app/Velmora.exe", {"app/krnln.fnr": "noexport"}, freed="app/freed.txt"),
    Case("refuses", "app/Velmora.exe", {"app/krnln.fnr": "refuses"}, freed="app/freed.txt"),
    Case("start returns", "app/Velmora.exe", {"app/krnln.fnr": "returns"}, exit_code=0),
    # Five characters: the backslash before "a.exe" is the sixth from the end.
    Case("five characters", "app/a.exe", {"app/krnln.fnr": "exits42", "krnln.fnr": "exits44"}, exit_code=42),
    # Four characters: the own folder's backslash is among the last five, so
    # the folder above is taken.
    Case("four characters", "app/b.ex", {"app/krnln.fnr": "exits42", "krnln.fnr": "exits44"}, exit_code=44),
    Case("bad magic", "app/Velmora.exe", {"app/krnln.fnr": "real"}, patch="magic"),
    Case("chain outside", "app/Velmora.exe", {"app/krnln.fnr": "real"}, patch="chain"),
    Case("segment too long", "app/Velmora.exe", {"app/krnln.fnr": "real"}, patch="size"),
]


def corrupt(exe: pathlib.Path, how: str):
    data = bytearray(exe.read_bytes())
    start = PeFile(bytes(data)).section(".data")["raw"]
    chain, = struct.unpack_from("<I", data, start + 0x24)
    if how == "magic":
        data[start:start + 2] = b"XJ"
    elif how == "chain":
        struct.pack_into("<I", data, start + 0x24, 0x7FFFFFF0)
    elif how == "size":
        # The first segment's stored size runs far past the section.
        struct.pack_into("<II", data, start + chain + 0x24, 0x7FFFFFF0, 0x7FFFFFF0)
    exe.write_bytes(bytes(data))


def set_registry(wine: WineSession, value: str | None):
    wine.run("reg", "delete", KEY, "/f")
    if value is not None:
        result = wine.run("reg", "add", KEY, "/v", "Path", "/t", "REG_SZ", "/d", value, "/f")
        check(result.returncode == 0, f"reg add failed: {result.stderr}")


def run_case(wine: WineSession, dist: pathlib.Path, work: pathlib.Path, case: Case):
    root = work / case.name.replace(" ", "_")
    shutil.rmtree(root, ignore_errors=True)
    exe = root / case.exe
    exe.parent.mkdir(parents=True)
    shutil.copy(dist / "Velmora.exe", exe)
    if case.patch:
        corrupt(exe, case.patch)
    for path, fake in case.files.items():
        target = root / path
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(dist / "krnln.fnr" if fake == "real" else dist / "tests" / "loader" / f"fake_{fake}.dll", target)
    absolute = wine.windows_path(root)
    relative = os.path.relpath(root.resolve(), pathlib.Path.cwd().resolve()).replace("/", "\\")
    set_registry(wine, None if case.registry is None else
                 case.registry.format(root=absolute, relative=relative, rooted=absolute[len("Z:"):]))

    program = wine.start(exe)
    if case.exit_code == FAILED:
        box = wine.dismiss_message(timeout=30, process=exe.name)
        check(box.get("title") == "Error" and box.get("text") == MESSAGE, f"{case.name}: message box {box}")
    code = program.wait(timeout=60)
    check(code == case.exit_code, f"{case.name}: exit code {code}, expected {case.exit_code}")
    if case.freed:
        check((root / case.freed).exists(), f"{case.name}: the rejected runtime was not released")


def main():
    args = e2e_setup.arguments("Velmora.exe", "tests/loader/fake_exits42.dll", "tools/velmora-inspect.exe")
    cases = CASES
    if not (args.dist / "krnln.fnr").exists():
        print("note: krnln.fnr not built; the corrupted-image cases are left out")
        cases = [c for c in CASES if "real" not in c.files.values()]
    failures = []
    with WineSession(dist=args.dist, work=args.work) as wine:
        try:
            for case in cases:
                try:
                    run_case(wine, args.dist, args.work, case)
                    print(f"ok   {case.name}")
                except (AssertionError, TimeoutError) as error:
                    failures.append(str(error))
                    print(f"FAIL {error}")
        finally:
            set_registry(wine, None)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
