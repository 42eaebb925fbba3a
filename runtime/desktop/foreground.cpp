/*
 * Reports and changes which window is in front, passing window handles as 32-bit values and
 * widening them back before each system call.
 */
#include "runtime/desktop/foreground.h"

#include <windows.h>

namespace velmora::runtime {

int32_t ForegroundWindow() {
  // Window handles fit in 32 bits on 64-bit Windows too.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetForegroundWindow()));
}

namespace {

// Sign-extends the handle back, undoing the truncation in ForegroundWindow.
HWND WindowOf(int32_t window) { return reinterpret_cast<HWND>(static_cast<intptr_t>(window)); }

}  // namespace

bool WindowAnswers(int32_t window, uint32_t ms) {
  DWORD_PTR result = 0;
  // WM_NULL does nothing, so a reply only proves the thread handles messages; a timeout or a hung
  // thread makes the call return 0.
  return SendMessageTimeoutW(WindowOf(window), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

bool ShowWindowInFront(int32_t window) {
  const HWND hwnd = WindowOf(window);
  if (!IsWindow(hwnd)) return false;
  // Posted rather than sent, so a hung game thread cannot block the helper here.
  if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
  // The system may refuse the foreground change, and that reads as false.
  return SetForegroundWindow(hwnd) != 0;
}

}  // namespace velmora::runtime
