// The user-interface thread's timer that looks, once a second, for what
// stands in the way of each mode window with a toggle on: the game gone or
// back, and so on (status/game_status.h). The toggles look when they go on;
// this catches what changes while they stay on. It also keeps each open
// mode window out from under the game (ui/mode_window_place.h).
#pragma once

#include <cstdint>

#include "contract/entries.h"

namespace velmora {

inline constexpr int32_t kStatusCheckPeriodMs = 1000;

// Starts the timer, once for the program (later calls do nothing).
void StartStatusChecks();
// What the timer does each time: looks at every mode window that is open or
// has a toggle on; nothing once program end has begun.
void CheckModeWindowsNow();

}  // namespace velmora

// The timer routine (SetTimer callback).
extern "C" void VELMORA_CALLBACK CheckModeWindows(void* window, uint32_t message, uintptr_t event, uint32_t time);
