// The pixel probe over the simulated screen.
#include "game/pixel_probe.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

using PixelProbeTest = DanceTest;

TEST_F(PixelProbeTest, TheRedOfReadableAndUnreadablePixels) {
  struct Case {
    uint32_t colour;  // 0x00BBGGRR
    int32_t red;
  };
  const Case cases[] = {
      {0x00336699, 0x99}, {0x000000FF, 255}, {0x00FFFF00, 0}, {0x00808080, 0x80},
      {0xFFFFFFFF, 255},  // unreadable: CLR_INVALID
  };
  uint32_t colour = 0;
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t>) -> intptr_t { return colour; });
  for (const Case& c : cases) {
    colour = c.colour;
    EXPECT_EQ(ProbeRed(5, 6), c.red) << std::hex << c.colour;
  }
  EXPECT_EQ(runtime.DllCalls(kDllGetDC).size(), std::size(cases));
  EXPECT_EQ(runtime.DllCalls(kDllReleaseDC).size(), std::size(cases)) << "the device context goes back every time";
}

TEST_F(PixelProbeTest, ScreenCoordinatesOfTheWholeScreen) {
  system.SetPixel(5, 6, 0x11);
  system.SetPixel(100 + 5, 100 + 6, 0x22);  // inside the game window
  EXPECT_EQ(ProbeRed(5, 6), 0x11);
  EXPECT_EQ(ProbeRed(105, 106), 0x22);
  EXPECT_EQ(ProbeRed(-3, 6), 0) << "off the screen: nothing drawn there";
  for (const auto& call : runtime.DllCalls(kDllGetDC)) EXPECT_EQ(call[0], 0) << "the whole screen's context";
  for (const auto& call : runtime.DllCalls(kDllGetPixel)) EXPECT_NE(call[0], 0) << "the context GetDC gave";
}

}  // namespace
}  // namespace velmora
