// Where the stage shows the things a player watches, as offsets from the
// window's outer top-left corner (title bar included), and how a row of
// arrows is laid out in the dance strip.
#pragma once

#include <cstdint>
#include <vector>

#include "game/watched_places.h"
#include "practice/scenario.h"

namespace practice {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;

// The places the helper watches (game/watched_places.h), in this game's types.
constexpr Rect RectOf(const velmora::place::Area& a) { return {a.left, a.top, a.right, a.bottom}; }
constexpr Point PointOf(const velmora::place::Offset& o) { return {o.x, o.y}; }

inline constexpr int kCafeInitialShift = 10;  // the café's delay box starts at 10

inline constexpr Rect kDanceStrip = RectOf(velmora::place::kArrowStrip);
inline constexpr Point kBeatPointHome = PointOf(velmora::place::kBeatPointHome);
inline constexpr Point kBeatPointCafe{velmora::place::kBeatPointCafe.x + kCafeInitialShift,
                                      velmora::place::kBeatPointCafe.y};
inline constexpr Point kHoldPoint = PointOf(velmora::place::kHoldPoint);
inline constexpr int kBeatDarkRed = velmora::place::kBeatDarkestRed;  // red at or below this counts as dark

inline constexpr Rect kCloseArea = RectOf(velmora::place::kCloseMarkArea);
inline constexpr Rect kReadyArea = RectOf(velmora::place::kReadyPromptArea);
inline constexpr Rect kStartArea = RectOf(velmora::place::kStartPromptArea);

// Where each prompt's picture goes: well inside its area.
Point PromptPlace(Prompt prompt);
Rect PromptArea(Prompt prompt);

struct PlacedArrow {
  Arrow arrow = Arrow::Up;
  int x = 0, y = 0;  // top-left, outer offsets
  int width = 0, height = 0;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

// Lays `arrows` out left to right inside the dance strip with even gaps,
// vertically centred; `shift` (0 or more) moves the whole row right and is
// clamped so the row stays inside the strip.
std::vector<PlacedArrow> PlaceRow(const std::vector<Arrow>& arrows, const PictureSize sizes[5], int shift);

}  // namespace practice
