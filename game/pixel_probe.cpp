/*
 * Reads one screen pixel's red through the whole screen's device context, which is released
 * whenever it was obtained.
 */
#include "game/pixel_probe.h"

#include "platform/runtime.h"

namespace velmora {

int32_t ProbeRed(int32_t x, int32_t y) {
  const intptr_t screen = rt::Dll(kDllGetDC, 0);
  const auto colour = static_cast<uint32_t>(rt::Dll(kDllGetPixel, screen, x, y));  // 0x00BBGGRR
  if (screen != 0) rt::Dll(kDllReleaseDC, 0, screen);
  return static_cast<int32_t>(colour & 0xFF);
}

}  // namespace velmora
