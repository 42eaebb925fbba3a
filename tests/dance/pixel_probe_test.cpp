// The pixel probe over the simulated screen.
#include "dance/pixel_probe.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

struct ChannelCase {
  uint32_t colour;  // 0x00BBGGRR
  int32_t channel;
  int32_t expected;
};

const ChannelCase kChannels[] = {
    {0x00336699, 0, 0x00336699}, {0x00336699, 1, 0x99}, {0x00336699, 2, 0x66}, {0x00336699, 3, 0x33},
    {0x00336699, 6, 0x99 - 0x33},                                          // largest minus smallest
    {0x00808080, 6, 0},                                                    // grey
    {0x000000FF, 6, 255},                                                  // pure red
    {0x00FF0000, 6, 255}, {0x0000FF00, 6, 255}, {0x00102030, 6, 0x20},     // blue or green strongest
    {0x00336699, 4, -1}, {0x00336699, 5, -1}, {0x00336699, -1, -1}, {0x00336699, 7, -1},
    {0xFFFFFFFF, 0, -1}, {0xFFFFFFFF, 1, 255}, {0xFFFFFFFF, 2, 255}, {0xFFFFFFFF, 3, 255},
    {0xFFFFFFFF, 6, 0},                                                    // unreadable: CLR_INVALID
};

using PixelProbeTest = DanceTest;

TEST_F(PixelProbeTest, EverySelectorOfReadableAndUnreadablePixels) {
  uint32_t colour = 0;
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t>) -> intptr_t { return colour; });
  for (const ChannelCase& c : kChannels) {
    colour = c.colour;
    EXPECT_EQ(ProbePixel(0, 1, 5, 6, c.channel), c.expected) << std::hex << c.colour << " channel " << std::dec << c.channel;
  }
  EXPECT_EQ(runtime.DllCalls(kDllGetDC).size(), std::size(kChannels));
  EXPECT_EQ(runtime.DllCalls(kDllReleaseDC).size(), std::size(kChannels)) << "the device context goes back every time";
}

TEST_F(PixelProbeTest, OffsetsFromTheClientOriginOrTheScreen) {
  system.SetPixel(5, 6, 0x11);                  // screen (5, 6)
  system.SetPixel(100 + 5, 100 + 6, 0x22);      // the game window's origin + (5, 6)
  EXPECT_EQ(ProbePixel(0, 1, 5, 6, 1), 0x11) << "window 0: the conversion fails, offsets are screen coordinates";
  EXPECT_EQ(ProbePixel(0x7777, 1, 5, 6, 1), 0x11) << "a window that does not exist";
  EXPECT_EQ(ProbePixel(game, 1, 5, 6, 1), 0x22);
  EXPECT_EQ(ProbePixel(game, 0, 5, 6, 1), 0x11) << "not from the client: no conversion";
  EXPECT_EQ(runtime.DllCalls(kDllClientToScreen).size(), 3u);
  for (const auto& call : runtime.DllCalls(kDllGetDC)) EXPECT_EQ(call[0], 0) << "the whole screen's context";
}

}  // namespace
}  // namespace velmora
