// What stands in the way of the helper's keys and pictures on the game's
// side, found out for the application's status line: whether the game's
// process runs elevated while the helper does not (the system then drops
// the helper's key events without a word), and whether the system stretches
// the game's window (its rectangle differs in its own DPI awareness), and
// how the window lies (minimised, maximised, covering its monitor).
#pragma once

#include <cstdint>

#include "contract/game_checks.h"

namespace velmora::runtime {

// ProcessAccess bits for the process owning `window`.
int32_t ProcessAccessOf(intptr_t window);

// The window's rectangle as the helper reads it and in the window's own
// awareness (the same twice on systems without per-thread awareness), with
// its shape; false when the window is gone or either read failed.
bool ReadWindowRects(intptr_t window, WindowRects& rects);

}  // namespace velmora::runtime
