#include "runtime/host/thread_library.h"

#include <windows.h>

#include "runtime/host/messages.h"
#include "runtime/host/runtime_state.h"

namespace velmora::runtime {
namespace {

// Handles fit in 32 bits on 64-bit Windows; they are sign-extended back.
HANDLE FromSlot(uint32_t handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(static_cast<int32_t>(handle)));
}

}  // namespace

bool StartThread(uintptr_t routine, uint32_t argument, uint32_t* handleSlot) {
  if (handleSlot != nullptr) *handleSlot = 0;
  if (!InsideCode(routine)) return false;
  HANDLE thread = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine),
                               reinterpret_cast<void*>(static_cast<uintptr_t>(argument)), 0, nullptr);
  if (thread == nullptr) return false;
  // The slot owns the handle from here; the application closes it through
  // CloseThreadHandle.
  if (handleSlot != nullptr) {
    *handleSlot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thread));
  } else {
    CloseHandle(thread);
  }
  return true;
}

bool CloseThreadHandle(uint32_t handle) { return handle != 0 && CloseHandle(FromSlot(handle)) != 0; }

bool WaitForThread(uint32_t handle, int32_t ms) {
  if (handle == 0) return true;
  return WaitPumping(FromSlot(handle), ms < 0 ? 0 : static_cast<uint32_t>(ms));
}

}  // namespace velmora::runtime
