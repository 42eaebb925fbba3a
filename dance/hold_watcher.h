// The hold watcher: while the window's F3 toggle is on, raise the window's
// autoStartHold while the pixel at (30, 580) of the game window has red
// exactly 0 (keeping it at least 1000 ms), and clear it on any other red,
// probing again kProbeSpacingMs later.
#pragma once

#include <cstdint>

#include "state/mode_window.h"
#include "contract/entries.h"

namespace velmora {

// Runs until the toggle reads off; the flag keeps its last value.
void HoldWatcher(const ModeWindow& window);

uint32_t VELMORA_CALLBACK HoldWatcherThread(void* argument);

}  // namespace velmora
