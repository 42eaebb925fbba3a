// The key repeat (F11): one worker per key presses it over and over while
// the window's F11 toggle is on.
#pragma once

#include <cstdint>

#include "contract/entries.h"
#include "state/mode_window.h"

namespace velmora {

// Presses the key over and over (down, 50 ms, up, 50 ms) while the window's
// F11 toggle reads 1. The pauses end within a few milliseconds of the toggle
// turning off, and a key that went down is always sent up again before the
// loop returns.
void KeyRepeatLoop(const ModeWindow& window, int32_t virtualKey);

// The worker's thread: the argument packs the window's mode and the key.
uint32_t VELMORA_CALLBACK KeyRepeatThread(void* argument);

}  // namespace velmora
