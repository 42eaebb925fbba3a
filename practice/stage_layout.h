// Where the stage shows the things a player watches, as offsets from the
// window's outer top-left corner (title bar included), and how a row of
// arrows is laid out in the dance strip.
#pragma once

#include <cstdint>
#include <vector>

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

inline constexpr Rect kDanceStrip{200, 510, 650, 560};
inline constexpr Point kBeatPointHome{485, 497};
inline constexpr Point kBeatPointCafe{503, 492};  // 493 plus the café's initial shift of 10
inline constexpr Point kHoldPoint{30, 580};
inline constexpr int kBeatDarkRed = 150;  // red at or below this counts as dark

inline constexpr Rect kCloseArea{560, 185, 590, 230};
inline constexpr Rect kReadyArea{20, 60, 120, 100};
inline constexpr Rect kStartArea{10, 60, 120, 100};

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
