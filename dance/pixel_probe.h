// One screen pixel reduced to a number: the raw colour, one channel, or the
// spread between the strongest and the weakest channel.
#pragma once

#include <cstdint>

namespace velmora {

enum PixelChannel : int32_t {
  kChannelColour = 0,  // the COLORREF as GetPixel returns it (0x00BBGGRR; -1 when unreadable)
  kChannelRed = 1,
  kChannelGreen = 2,
  kChannelBlue = 3,
  kChannelSpread = 6,  // largest minus smallest of red, green and blue
};

// The pixel at (dx, dy), taken from `window`'s client-area origin when
// `fromClient` is non-zero (a conversion that fails leaves the origin at
// (0, 0), so with window 0 the offsets are screen coordinates). Any other
// selector gives -1. An unreadable pixel reads as CLR_INVALID: red, green
// and blue 255, spread 0.
int32_t ProbePixel(int32_t window, int32_t fromClient, int32_t dx, int32_t dy, int32_t channel);

// The red channel of a screen point, as every dance loop asks for it.
inline int32_t ProbeRed(int32_t x, int32_t y) { return ProbePixel(0, 1, x, y, kChannelRed); }

// The pause of a loop that probes a point again and again: twice per 60 Hz
// frame sees every change the game shows for a frame, where probing without
// a pause kept a core busy.
inline constexpr int32_t kProbeSpacingMs = 8;

}  // namespace velmora
