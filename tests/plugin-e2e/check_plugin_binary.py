"""Checks a built dm.dll with objdump: it exports exactly the four COM server
functions and imports only from system DLLs (no MinGW runtime DLLs).
Exits 77 (skipped) when that architecture has not been built."""

import re
import subprocess
import sys
import pathlib

EXPORTS = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
               "oleaut32.dll", "user32.dll"}
SKIP = 77


def main() -> int:
    objdump, dll = sys.argv[1], pathlib.Path(sys.argv[2])
    if not dll.exists():
        print(f"SKIP: {dll} not built")
        return SKIP
    text = subprocess.run([objdump, "-p", str(dll)], capture_output=True, text=True, check=True).stdout
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", text)}
    export_section = text.split("[Ordinal/Name Pointer] Table", 1)[-1]
    exports = set(re.findall(r"^\s+\[\s*\d+\]\s+(\w+)\s*$", export_section, re.M))
    failures = []
    if exports != EXPORTS:
        failures.append(f"exports {sorted(exports)}, expected {sorted(EXPORTS)}")
    if not imports:
        failures.append("no imports found: not a PE file objdump understands?")
    if imports - SYSTEM_DLLS:
        failures.append(f"imports from non-system DLLs: {sorted(imports - SYSTEM_DLLS)}")
    for failure in failures:
        print(f"{dll}: {failure}")
    if not failures:
        print(f"{dll}: exports {sorted(exports)}; imports {sorted(imports)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
