// Scaling a length given for 96 DPI to a window's DPI. Portable, so the
// rounding rule is tested natively.
#pragma once

#include <climits>
#include <cstdint>

namespace velmora::runtime::win {

inline constexpr unsigned kBaseDpi = 96;

// value × dpi / 96 rounded to the nearest integer, halves away from zero, so
// a length and its negation scale alike; exact at 96 DPI. Every position,
// size, font height and picture size goes through here once.
constexpr int ScaleToDpi(int value, unsigned dpi) {
  const int64_t product = static_cast<int64_t>(value) * dpi;
  const int64_t half = kBaseDpi / 2;
  const int64_t scaled = product >= 0 ? (product + half) / kBaseDpi : -((-product + half) / kBaseDpi);
  return scaled > INT_MAX ? INT_MAX : scaled < INT_MIN ? INT_MIN : static_cast<int>(scaled);
}

}  // namespace velmora::runtime::win
