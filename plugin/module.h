// Module-wide state of the in-process server: its own handle and the counts
// of live objects and server locks that DllCanUnloadNow reports on.
#pragma once

#include <windows.h>

namespace velmora::plugin {

HMODULE ModuleHandle();
void ObjectCreated();
void ObjectDestroyed();
void LockServer();
void UnlockServer();

}  // namespace velmora::plugin
