// Screen points and rectangles of the watched places: a corner of the game
// window plus a fixed offset, formed in double precision and truncated
// toward zero. A sum beyond 32 bits (a rectangle no window has) is clamped
// rather than left to an undefined conversion.
#pragma once

#include <cstdint>

#include "game/watched_places.h"

namespace velmora {

inline int32_t ScreenCoordinate(int32_t corner, double offset) {
  const double sum = static_cast<double>(corner) + offset;
  if (sum >= 2147483647.0) return INT32_MAX;
  if (sum <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

struct ScreenRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The rectangle (left + l, top + t, left + r, top + b) of a corner.
inline ScreenRect OffsetRect(int32_t left, int32_t top, double l, double t, double r, double b) {
  return {ScreenCoordinate(left, l), ScreenCoordinate(top, t), ScreenCoordinate(left, r), ScreenCoordinate(top, b)};
}

// An area of the game window placed at its corner (left, top).
inline ScreenRect OffsetRect(int32_t left, int32_t top, const place::Area& area) {
  return OffsetRect(left, top, area.left, area.top, area.right, area.bottom);
}

}  // namespace velmora
