// One screen pixel's red channel, as every dance loop watches its point.
#pragma once

#include <cstdint>

namespace velmora {

// The red channel of the screen pixel at (x, y), from the whole screen's
// device context. An unreadable pixel reads as CLR_INVALID: red 255.
int32_t ProbeRed(int32_t x, int32_t y);

// The pause of a loop that probes a point again and again: twice per 60 Hz
// frame sees every change the game shows for a frame, where probing without
// a pause kept a core busy.
inline constexpr int32_t kProbeSpacingMs = 8;

}  // namespace velmora
