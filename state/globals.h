// The program's global state: a small process-wide layer and one complete
// copy of the per-mode-window state for each of the two mode windows.
// Values shared between threads are atomics; the game rectangle's left and
// top are published and read together as one 64-bit value.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/list.h"
#include "platform/runtime.h"

namespace velmora {

struct HotkeyRecord {
  int32_t id;
  rt::ThreadRoutine action;
  int32_t keyCode;
  int32_t modifiers;
  int32_t secondKey;
  int32_t fired;
};

// The automation object's two-word holder; the runtime keeps the object's
// pointer in it.
struct alignas(8) AutomationHolder {
  uint32_t words[2];
};

// The game window's outer rectangle in screen coordinates.
struct GameRect {
  std::atomic<uint64_t> leftTop;  // left in the low half, top in the high half
  std::atomic<int32_t> right;
  std::atomic<int32_t> bottom;
};

struct Point {
  int32_t x;
  int32_t y;
};

inline void StoreRect(GameRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect.leftTop.store(static_cast<uint32_t>(left) | static_cast<uint64_t>(static_cast<uint32_t>(top)) << 32);
  rect.right.store(right);
  rect.bottom.store(bottom);
}
inline Point LoadLeftTop(const GameRect& rect) {
  const uint64_t both = rect.leftTop.load();
  return {static_cast<int32_t>(static_cast<uint32_t>(both)), static_cast<int32_t>(static_cast<uint32_t>(both >> 32))};
}

inline constexpr int kKeyWorkerCount = 5;

struct ModeState {
  std::atomic<int32_t> gameWindow;
  std::atomic<int32_t> keyWorkers[kKeyWorkerCount];
  AutomationHolder* automation;
  GameRect* gameRect;
  std::atomic<int32_t> arrowPlayThread;
  std::atomic<int32_t> beatKeyThread;
  List<int32_t>* arrowKeys;
  std::atomic<int32_t> holdWatcherThread;
  std::atomic<int32_t> autoStartThread;
  std::atomic<int32_t> autoStartHold;
  // What stands in the way of this window's toggles (status/status_line.h):
  // the facts as bits, the scale the system draws the game at (percent), and
  // a count of changes, so the last writer of the status line shows the
  // latest facts.
  std::atomic<uint32_t> statusFacts;
  std::atomic<int32_t> gameScalePercent;
  std::atomic<uint32_t> statusChanges;
  // Where the window goes first when the game comes over it: the user's
  // own place, else where it opened (ui/mode_window_place.h). Read and
  // written on the user-interface thread only.
  Point homePlace;
  // 1 while the open window overlaps the game's rectangle because no place
  // beside the game has room: its ticks and status line may be hidden, so
  // hotkeys sound and a new sentence flashes the taskbar button.
  std::atomic<int32_t> underGame;
};

struct Globals {
  List<HotkeyRecord>* hotkeyTable;
  std::atomic<uint32_t> toggleLockOwner;  // thread id running a toggle action; 0 when none
  // The handle of the click or hotkey action thread started last, which the
  // next action's thread waits on (ui/ordered_actions.cpp); 0 when none is
  // kept. Whoever takes it out owns it: program end may run on any thread.
  std::atomic<intptr_t> lastActionThread;
  std::atomic<uint32_t> lastActionNumber;  // the number of that action (they are counted)
  // The action running its routine: its number in the high half, the tick
  // count when it began in the low half; 0 when none runs.
  std::atomic<uint64_t> runningAction;
  std::atomic<int32_t> ending;  // 1 once program end has begun: toggle actions do nothing
  // 1 while the offer to start the helper as administrator waits for the
  // user's answer to the system's prompt (ui/mode_window_actions.cpp).
  std::atomic<int32_t> elevationOffered;
  // The latest switch of the foreground to a window other than the game that
  // a loop saw (input/user_input.h); one record for the program.
  std::atomic<uint64_t> windowSwitchedAt;
  // The user-interface thread's timer that checks for what stands in the
  // way (ui/status_checks.h); 0 until the first mode window starts it.
  std::atomic<intptr_t> statusTimer;
  ModeState home;
  ModeState cafe;
};

// The one instance (state/globals.cpp); zero at program start, filled by
// InitGlobals (app/lifetime.h).
extern Globals globals;

}  // namespace velmora
