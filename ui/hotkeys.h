// The process-wide hotkeys that act on the mode window opened last, polled
// on a timer.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// Registers a polled hotkey; returns its id (1000001 + position), or 0 when
// the key code gives no key index.
int32_t RegisterHotkey(rt::ThreadRoutine action, int32_t keyCode, int32_t modifiers, int32_t secondKey,
                       int32_t period);

}  // namespace velmora

// The timer routine that polls the hotkeys (SetTimer callback).
extern "C" void VELMORA_CALLBACK PollHotkeys(void* window, uint32_t message, uintptr_t event, uint32_t time);
