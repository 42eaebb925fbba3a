// The one rounding rule of every window length scaled to a DPI.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/windows/dpi_scale.h"

namespace velmora::runtime::win {
namespace {

TEST(ScaleToDpi, RoundsHalvesAwayFromZeroAndIsExactAt96) {
  struct Case {
    int value;
    unsigned dpi;
    int expected;
  } cases[] = {
      {283, 96, 283},   {-8, 96, -8},     {0, 288, 0},
      {283, 144, 425},  {257, 144, 386},  {330, 144, 495},  {258, 144, 387},  // 424.5, 385.5 round up
      {7, 144, 11},     {-7, 144, -11},   {-1, 144, -2},    {1, 144, 2},      // halves away from zero
      {-8, 120, -10},   {15, 120, 19},    {-152, 120, -190},                  // 18.75
      {-12, 192, -24},  {15, 288, 45},    {361, 144, 542},
      {INT_MAX, 288, INT_MAX},            {INT_MIN, 288, INT_MIN},            // clamped, not wrapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi << " DPI";
  }
}

}  // namespace
}  // namespace velmora::runtime::win
