// Owner of a kernel handle (file, thread, process), closed exactly once.
#pragma once

#include <windows.h>

#include "runtime/windows/handles.h"

namespace velmora::runtime {

struct CloseKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = win::Owned<HANDLE, CloseKernelHandle>;

// CreateFile reports failure as INVALID_HANDLE_VALUE; owners hold null then.
inline OwnedHandle OwnFile(HANDLE handle) {
  return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace velmora::runtime
