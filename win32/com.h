// The owner of a COM interface pointer: released exactly once.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "win32/handles.h"

namespace velmora::win32 {

struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using OwnedCom = Owned<Interface*, ComReleaser>;

}  // namespace velmora::win32
