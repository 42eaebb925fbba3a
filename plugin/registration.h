// Registration of the dmsoft class, its ProgID and its type-library identity.
//
// Written machine-wide (HKEY_LOCAL_MACHINE\Software\Classes) when the process
// may write there, otherwise per user (HKEY_CURRENT_USER\Software\Classes), so
// "regsvr32 /s" works without elevation; Windows merges the per-user classes
// into HKEY_CLASSES_ROOT. Removal clears both places.
#pragma once

#include <windows.h>

namespace velmora::plugin {

HRESULT RegisterServer(HMODULE module);
HRESULT UnregisterServer();

}  // namespace velmora::plugin
