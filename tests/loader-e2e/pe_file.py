"""Just enough of the PE format for the loader's tests: sections, and the
resource tree. Every read is bounds-checked (struct.error / ValueError)."""
import struct


class PeFile:
    def __init__(self, data: bytes):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe, = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        count, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        table = pe + 24 + optional_size
        self.sections = []
        for i in range(count):
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags, = struct.unpack_from("<I", data, table + 40 * i + 36)
            self.sections.append(dict(name=name.rstrip(b"\0").decode(), vsize=vsize, va=va, rsize=rsize,
                                      raw=raw, flags=flags, header_at=table + 40 * i))

    def section(self, name: str) -> dict:
        for s in self.sections:
            if s["name"] == name:
                return s
        raise ValueError(f"no section {name}")

    def resources(self) -> dict:
        """{(type, name, language): bytes} from the .rsrc section."""
        rsrc = self.section(".rsrc")
        base, va = rsrc["raw"], rsrc["va"]
        found = {}

        def directory(offset, path):
            named, ids = struct.unpack_from("<HH", self.data, base + offset + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * i)
                if target & 0x80000000:
                    directory(target & 0x7FFFFFFF, path + (ident,))
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = base + rva - va
                    if start + size > len(self.data):
                        raise ValueError("resource data outside the file")
                    found[path + (ident,)] = self.data[start:start + size]

        directory(0, ())
        return found
