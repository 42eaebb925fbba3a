#include "runtime/foreground.h"

#include <windows.h>

namespace velmora::runtime {

int32_t ForegroundWindow() {
  // Window handles fit in 32 bits on 64-bit Windows too.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetForegroundWindow()));
}

bool IsOwnWindow(int32_t window) {
  if (window == 0) return false;
  DWORD processId = 0;
  if (GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<intptr_t>(window)), &processId) == 0) return false;
  return processId == GetCurrentProcessId();
}

}  // namespace velmora::runtime
