/*
 * Reads one screen pixel through the whole screen's device context, optionally offset from a
 * window's client-area origin, and reduces its COLORREF to the number the caller's channel
 * selector asks for.
 */
#include "dance/pixel_probe.h"

#include "dance/screen_coordinate.h"
#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {

int32_t ProbePixel(int32_t window, int32_t fromClient, int32_t dx, int32_t dy, int32_t channel) {
  win32::Point origin{0, 0};
  const intptr_t screen = rt::Dll(kDllGetDC, 0);
  if (fromClient != 0) rt::Dll(kDllClientToScreen, window, &origin);
  const auto colour = static_cast<uint32_t>(
      rt::Dll(kDllGetPixel, screen, ScreenCoordinate(origin.x, dx), ScreenCoordinate(origin.y, dy)));
  if (screen != 0) rt::Dll(kDllReleaseDC, 0, screen);

  // GetPixel packs the colour as 0x00BBGGRR, so red is the low byte; an unreadable pixel's
  // 0xFFFFFFFF gives 255 in each channel.
  const int32_t red = colour & 0xFF;
  const int32_t green = (colour >> 8) & 0xFF;
  const int32_t blue = (colour >> 16) & 0xFF;
  switch (channel) {
    case kChannelColour: return static_cast<int32_t>(colour);
    case kChannelRed: return red;
    case kChannelGreen: return green;
    case kChannelBlue: return blue;
    // Example: red 200, green 50, blue 120 gives high 200 and low 50, and blue changes neither, so
    // the spread is 150.
    case kChannelSpread: {
      int32_t high = red > green ? red : green;
      int32_t low = red > green ? green : red;
      if (high < blue) high = blue;
      if (low > blue) low = blue;
      return high - low;
    }
    default: return -1;
  }
}

}  // namespace velmora
