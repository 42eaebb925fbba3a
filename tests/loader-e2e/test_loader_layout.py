#!/usr/bin/env python3
"""Velmora.exe as built: the image is the first byte of the third section,
.data, flagged 0xE0000040; the imports are exactly the loader's eleven
functions; the resources hold the icon, the version block and the manifest."""
import argparse
import pathlib
import re
import struct
import subprocess
import sys

from pe_file import PeFile

SKIP = 77
IMPORTS = {
    "KERNEL32.dll": {"GetModuleFileNameA", "lstrcatA", "lstrlenA", "LoadLibraryA", "GetProcAddress",
                     "FreeLibrary", "ExitProcess"},
    "ADVAPI32.dll": {"RegOpenKeyExA", "RegQueryValueExA", "RegCloseKey"},
    "USER32.dll": {"MessageBoxA"},
}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
CHINESE_SIMPLIFIED = 2052


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def imports(exe: pathlib.Path, arch: str) -> dict:
    objdump = {"i686": "i686-w64-mingw32-objdump", "x86_64": "x86_64-w64-mingw32-objdump"}[arch]
    out = subprocess.run([objdump, "-p", str(exe)], check=True, capture_output=True, text=True).stdout
    table, current = {}, None
    for line in out.splitlines():
        if m := re.match(r"\s*DLL Name: (\S+)", line):
            current = m.group(1)
            table[current] = set()
        elif current and (m := re.match(r"\s+[0-9a-f]+\s+\d+\s+(\w+)\s*$", line)):
            table[current].add(m.group(1))
        elif not line.strip():
            current = None if current and table[current] else current
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", type=pathlib.Path, required=True)
    parser.add_argument("--arch", choices=["i686", "x86_64"], required=True)
    args = parser.parse_args()
    if not args.exe.exists():
        print(f"SKIP: {args.exe} not built")
        sys.exit(SKIP)
    pe = PeFile(args.exe.read_bytes())

    names = [s["name"] for s in pe.sections]
    check(len(names) >= 3 and names[2] == ".data", f"third section is not .data: {names}")
    data = pe.section(".data")
    check(data["flags"] == 0xE0000040, f".data flags {data['flags']:#x}")
    check(pe.data[data["raw"]:data["raw"] + 4] == b"WJ\0\0", "the image header is not the first byte of .data")
    chain, = struct.unpack_from("<I", pe.data, data["raw"] + 0x24)
    check(0 < chain < data["rsize"], f"chain start {chain:#x} outside .data")

    check(imports(args.exe, args.arch) == IMPORTS, f"imports: {imports(args.exe, args.arch)}")

    resources = pe.resources()
    groups = {k: v for k, v in resources.items() if k[0] == RT_GROUP_ICON}
    check(list(groups) == [(RT_GROUP_ICON, 129, CHINESE_SIMPLIFIED)], f"icon groups: {list(groups)}")
    icons = [v for k, v in resources.items() if k[0] == RT_ICON]
    check(len(icons) == 1 and len(icons[0]) == 744, f"icon images: {[len(v) for v in icons]}")
    header = struct.unpack_from("<IiiHH", icons[0], 0)
    check(header == (40, 32, 64, 1, 4), f"icon is not 32 x 32 with 16 colours: {header}")
    versions = [v for k, v in resources.items() if k[0] == RT_VERSION]
    check(len(versions) == 1, "no version block")
    fixed = versions[0].find(struct.pack("<I", 0xFEEF04BD))
    check(fixed > 0, "no fixed version info")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", versions[0], fixed + 8)
    # The version of the VERSION file at the top of the tree, as major.minor.patch.0.
    version = pathlib.Path(__file__).resolve().parents[2].joinpath("VERSION").read_text().split()[0]
    major, minor, patch = (int(v) for v in version.split("."))
    expected = (major << 16 | minor, patch << 16)
    check((file_ms, file_ls) == expected and (product_ms, product_ls) == expected,
          f"version block {file_ms:#x} {file_ls:#x} {product_ms:#x} {product_ls:#x}, VERSION says {version}")
    check("Translation".encode("utf-16-le") in versions[0] and struct.pack("<HH", 0x0804, 0x04B0) in versions[0],
          "translation is not 0x0804 / 0x04B0")
    manifests = [v for k, v in resources.items() if k[0] == RT_MANIFEST and k[1] == 1]
    check(len(manifests) == 1, "no manifest")
    manifest = manifests[0].decode()
    for needed in ("PerMonitorV2", "true/pm", "Microsoft.Windows.Common-Controls", 'version="6.0.0.0"'):
        check(needed in manifest, f"manifest lacks {needed}")
    check(f'name="Velmora" version="{version}.0"' in manifest, f"the manifest's version is not {version}.0")
    print("ok")


if __name__ == "__main__":
    main()
