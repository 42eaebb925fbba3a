// The process-wide hotkeys that act on the mode window opened last, polled
// on a timer.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// Keys that must be held with a record's key, as the bits of its modifiers.
enum HotkeyModifier : int32_t {
  kHotkeyAlt = 1,
  kHotkeyControl = 2,
  kHotkeyShift = 4,
  kHotkeyWindows = 8,
};

// The id of the first record registered; each further record takes the next.
// The numbers are the helper's own, kept as they always were: an id is the
// argument every hotkey action receives (tests compare them), and 1000001
// lies far from any control or window identifier of the forms.
inline constexpr int32_t kFirstHotkeyId = 1000001;
// The event id of the user-interface thread's timer that polls the records,
// and its period when the first record names none. The timer has no window,
// so SetTimer picks its own id and 6661 is only the number passed (the
// helper's as it always was); nothing compares a timer id with it.
inline constexpr int32_t kHotkeyPollTimer = 6661;
inline constexpr int32_t kDefaultHotkeyPeriodMs = 10;

// Registers a polled hotkey; returns its id (kFirstHotkeyId + position), or 0
// when the key code gives no key index. The application registers F10, F11
// and F3 alone (ui/mode_window_actions.cpp): no modifiers, no second key, the
// default period. Modifiers, second keys, release keys (a negative code) and
// a period are the general routine's and are covered by tests/ui/hotkey_test.cpp.
int32_t RegisterHotkey(rt::ThreadRoutine action, int32_t keyCode, int32_t modifiers, int32_t secondKey,
                       int32_t period);

}  // namespace velmora

// The timer routine that polls the hotkeys (SetTimer callback).
extern "C" void VELMORA_CALLBACK PollHotkeys(void* window, uint32_t message, uintptr_t event, uint32_t time);
