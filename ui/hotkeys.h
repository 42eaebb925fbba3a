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
inline constexpr int32_t kFirstHotkeyId = 1000001;
// The event id of the user-interface thread's timer that polls the records,
// and its period when the first record names none.
inline constexpr int32_t kHotkeyPollTimer = 6661;
inline constexpr int32_t kDefaultHotkeyPeriodMs = 10;

// Registers a polled hotkey; returns its id (kFirstHotkeyId + position), or 0
// when the key code gives no key index.
int32_t RegisterHotkey(rt::ThreadRoutine action, int32_t keyCode, int32_t modifiers, int32_t secondKey,
                       int32_t period);

}  // namespace velmora

// The timer routine that polls the hotkeys (SetTimer callback).
extern "C" void VELMORA_CALLBACK PollHotkeys(void* window, uint32_t message, uintptr_t event, uint32_t time);
