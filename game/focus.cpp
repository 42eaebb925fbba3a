#include "game/focus.h"

#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

// 32-bit results travel in a pointer-sized word whose upper half is not
// defined on 64-bit Windows.
uint32_t CurrentThreadId() { return static_cast<uint32_t>(rt::Dll(kDllGetCurrentThreadId)); }

int32_t Foreground() { return static_cast<int32_t>(rt::Core(kCoreForegroundWindow)); }

// Whether the window's thread handles its messages: activating a window
// sends to its thread and waits, so a game that hangs (a loading screen, a
// fault) would hold the caller for as long as it hangs.
bool Answers(int32_t window) { return rt::Core(kCoreWindowAnswers, rt::IntArg(window), rt::IntArg(kAnswerWaitMs)) != 0; }

}  // namespace

// Posted to the window's thread: a call that waited for it would hold the
// toggle action (and every action after it) while the game does not answer.
void SetTopmost(int32_t window, bool on) {
  rt::Dll(kDllSetWindowPos, window, on ? win32_types::kHwndTopmost : win32_types::kHwndNotopmost, 0, 0, 0, 0,
          win32_types::kSwpNoSize | win32_types::kSwpNoMove | win32_types::kSwpAsyncWindowPos);
}

bool ForceForeground(int32_t window) {
  // Sharing the window's input queue for a moment lets this thread activate
  // it; the foreground is taken only after the queues are separate again.
  // A window that does not answer is not attached to: the activation would
  // wait for its thread.
  if (Answers(window)) {
    uint32_t processId = 0;
    const auto windowThread = static_cast<uint32_t>(rt::Dll(kDllGetWindowThreadProcessId, window, &processId));
    rt::Dll(kDllAttachThreadInput, CurrentThreadId(), windowThread, 1);
    rt::Dll(kDllSetActiveWindow, window);
    rt::Dll(kDllAttachThreadInput, CurrentThreadId(), windowThread, 0);
  }
  return static_cast<int32_t>(rt::Dll(kDllSetForegroundWindow, window)) != 0;
}

int32_t ForegroundWindow() { return Foreground(); }

bool IsForeground(int32_t window) { return Foreground() == window; }

bool BringGameForward(int32_t game) {
  if (IsForeground(game)) return false;
  ForceForeground(game);
  return true;
}

}  // namespace velmora
