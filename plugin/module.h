// Module-wide state of the in-process server: the counts of live objects and
// server locks that DllCanUnloadNow reports on (its own handle stays in
// module.cpp, the only file that uses it).
#pragma once

#include <windows.h>

namespace velmora::plugin {

void ObjectCreated();
void ObjectDestroyed();
void LockServer();
void UnlockServer();

}  // namespace velmora::plugin
