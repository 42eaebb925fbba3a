// The class factory of dmsoft. It is one constant object; while a client holds
// it, the server counts as locked so it is not unloaded under the client.
#pragma once

#include <windows.h>

namespace velmora::plugin {

IClassFactory* DmsoftClassFactory();

}  // namespace velmora::plugin
