// DllRegisterServer and DllUnregisterServer: the class registration's rules
// (plugin/class_registration.h) over the system's registry, in this
// process's registry view.
#pragma once

#include <windows.h>

namespace velmora::plugin {

// S_OK when our keys are in place; SELFREG_E_CLASS when another program's
// registration of the class stands (nothing written) or no place may be written.
HRESULT RegisterServer(HMODULE module);
// S_OK when nothing naming our file is left; SELFREG_E_CLASS when a key of
// ours may not be deleted (a machine-wide one without elevation).
HRESULT UnregisterServer(HMODULE module);

}  // namespace velmora::plugin
