// Where the process loads DLLs from. Once restricted, a DLL named without a
// path is looked for in the system folder and the program's own folder only,
// never in the current folder or along PATH. The runtime imports only
// libraries the system always takes from its own folder; others it loads by
// their full path in the system folder.
#pragma once

#include <windows.h>

namespace velmora::runtime {

// Called first thing when the loader hands over, before anything is loaded.
void RestrictDllSearch();

// The system library `name` ("winmm.dll") by its full path; null when it
// cannot be loaded. It stays loaded for the life of the process.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace velmora::runtime
