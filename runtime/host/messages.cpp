/*
 * Message pumping for the UI thread: a blocking loop until WM_QUIT, a pass that drains the queue,
 * and a wait that keeps pumping. Keys the window library handles are neither translated nor
 * dispatched.
 */
#include "runtime/host/messages.h"

#include "runtime/host/runtime_state.h"
#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

void Dispatch(MSG& msg) {
  if (HandleWindowKeys(&msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int32_t RunMessageLoop() {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT, whose wParam becomes the result, and -1 on failure.
    if (got == 0) return static_cast<int32_t>(msg.wParam);
    if (got == -1) return 0;
    Dispatch(msg);
  }
}

bool PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so the message loop further out still sees it and ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return true;
    }
    Dispatch(msg);
  }
  return false;
}

namespace {

bool PlainWait(HANDLE object, DWORD ms) {
  // With no object, the wait is a plain sleep that reports false.
  if (object == nullptr) {
    Sleep(ms);
    return false;
  }
  return WaitForSingleObject(object, ms) == WAIT_OBJECT_0;
}

}  // namespace

bool WaitPumping(HANDLE object, uint32_t ms) {
  // Only the UI thread pumps; any other thread waits plainly.
  if (GetCurrentThreadId() != State().uiThread) return PlainWait(object, ms);
  const ULONGLONG deadline = GetTickCount64() + ms;
  const DWORD count = object == nullptr ? 0 : 1;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    // Time left is recomputed each pass; past the deadline it is 0, so the wait only polls.
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, object == nullptr ? nullptr : &object, left, QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
    if (count == 1 && woke == WAIT_OBJECT_0) return true;
    if (woke == WAIT_TIMEOUT || woke == WAIT_FAILED) return false;
    // A pending WM_QUIT keeps the queue signalled: wait out the rest plainly.
    if (PumpMessages()) return PlainWait(object, left);
    // Once no time is left, a last zero-timeout check decides whether the object is signalled.
    if (left == 0) return count == 1 && WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
  }
}

}  // namespace velmora::runtime
