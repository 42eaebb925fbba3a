// Precise waits: a one-shot waitable timer, with the calling thread's
// messages dispatched while it waits.
#pragma once

#include <cstdint>

#include "state/mode_window.h"

namespace velmora {

// The due time in 100-ns ticks (negative: relative) of a wait of that many
// milliseconds.
int64_t DueTime(int32_t milliseconds);

// Returns once the time has passed; at once for an amount below 1. When the
// timer cannot be made or armed, or the wait fails, the runtime's pause
// covers the rest of the time instead.
void PreciseWait(int32_t milliseconds);

// The same wait, ending as the window's toggle goes off (the runtime's event
// for the toggle wakes it; without one the toggle is read every 5 ms), so a
// worker stops as soon as it is switched off. Returns whether the toggle was
// still on at the end.
bool PreciseWaitWhileOn(int32_t milliseconds, const ModeWindow& window, uint32_t toggle);

// The runtime's millisecond clock (it wraps; compare by difference).
uint32_t TickCount();

// The same, up to the tick `due`: at once when it has passed. Waiting for a
// point in time rather than an amount keeps a series of steps on a grid
// whatever each step costs.
bool PreciseWaitUntilWhileOn(uint32_t due, const ModeWindow& window, uint32_t toggle);

}  // namespace velmora
