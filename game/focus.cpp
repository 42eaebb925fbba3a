#include "game/focus.h"

#include "platform/key_codes.h"
#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

// 32-bit results travel in a pointer-sized word whose upper half is not
// defined on 64-bit Windows.
uint32_t CurrentThreadId() { return static_cast<uint32_t>(rt::Dll(kDllGetCurrentThreadId)); }

// GetAsyncKeyState returns a SHORT: its high bit is set while the key is
// down, its low bit when the key was pressed since the previous query.
bool DownOrPressedSince(int32_t key) { return static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, key)) != 0; }

int32_t Foreground() { return static_cast<int32_t>(rt::Core(kCoreForegroundWindow)); }

}  // namespace

void SetTopmost(int32_t window, bool on) {
  rt::Dll(kDllSetWindowPos, window, on ? win32::kHwndTopmost : win32::kHwndNotopmost, 0, 0, 0, 0,
          win32::kSwpNoSize | win32::kSwpNoMove);
}

bool ForceForeground(int32_t window) {
  // Sharing the window's input queue for a moment lets this thread activate
  // it; the foreground is taken only after the queues are separate again.
  uint32_t processId = 0;
  const auto windowThread = static_cast<uint32_t>(rt::Dll(kDllGetWindowThreadProcessId, window, &processId));
  rt::Dll(kDllAttachThreadInput, CurrentThreadId(), windowThread, 1);
  rt::Dll(kDllSetActiveWindow, window);
  rt::Dll(kDllAttachThreadInput, CurrentThreadId(), windowThread, 0);
  return static_cast<int32_t>(rt::Dll(kDllSetForegroundWindow, window)) != 0;
}

bool MouseButtonUsed() {
  // Each button is read (no short cut), so every "pressed since" bit is taken now.
  const bool left = DownOrPressedSince(vk::kLeftButton);
  const bool right = DownOrPressedSince(vk::kRightButton);
  const bool middle = DownOrPressedSince(vk::kMiddleButton);
  return left || right || middle;
}

bool KeepGameInFront(int32_t game) {
  if (MouseButtonUsed()) return false;
  // No window in front happens for a moment while the activation moves
  // between windows (a click on one of the program's windows, say); the
  // key's own focus call brings the game back when it is needed.
  const int32_t front = Foreground();
  if (front == 0 || front == game || rt::Core(kCoreIsOwnWindow, rt::IntArg(front)) != 0) return false;
  ForceForeground(game);
  return true;
}

bool BringGameForward(int32_t game) {
  if (Foreground() == game) return false;
  ForceForeground(game);
  return true;
}

}  // namespace velmora
