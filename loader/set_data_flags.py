#!/usr/bin/env python3
"""Sets the characteristics of Velmora.exe's .data section to exactly
0xE0000040 (initialised data; readable, writable, executable).

The image's input section has to be marked executable for the linker to make
.data executable, and the linker then also marks the section as code (0x20);
this clears that bit again. Every read is checked against the file's size."""
import struct
import sys

DATA_FLAGS = 0xE0000040


def main(path: str) -> int:
    with open(path, "r+b") as f:
        exe = bytearray(f.read())

        def u16(at): return struct.unpack_from("<H", exe, at)[0] if at + 2 <= len(exe) else None
        def u32(at): return struct.unpack_from("<I", exe, at)[0] if at + 4 <= len(exe) else None

        pe = u32(0x3C)
        if exe[:2] != b"MZ" or pe is None or u32(pe) != 0x4550:
            print(f"{path}: not a PE file", file=sys.stderr)
            return 1
        count, optional = u16(pe + 6), u16(pe + 20)
        table = pe + 24 + optional
        if count is None or optional is None or table + 40 * count > len(exe):
            print(f"{path}: section table out of bounds", file=sys.stderr)
            return 1
        for i in range(count):
            entry = table + 40 * i
            if exe[entry:entry + 8].rstrip(b"\0") == b".data":
                f.seek(entry + 36)
                f.write(struct.pack("<I", DATA_FLAGS))
                return 0
    print(f"{path}: no .data section", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
