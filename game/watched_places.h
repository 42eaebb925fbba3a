// Where the game shows what a player watches, as offsets from the game
// window's outer top-left corner (title bar included): the strip the row of
// arrows appears in, the beat and hold points, and the lobby prompts. The
// helper looks there; the practice game draws there.
#pragma once

#include <cstdint>

namespace velmora::place {

struct Offset {
  int32_t x;
  int32_t y;
};

struct Area {
  int32_t left;
  int32_t top;
  int32_t right;   // exclusive
  int32_t bottom;  // exclusive
};

// The game window's outer size the places were measured on. A window of
// another size (resized, maximised, full-screen) shows them elsewhere, or not
// at all. Window frames differ between Windows versions and themes (up to a
// title bar and its borders for a game that sizes its inside): a size
// within the slack counts as this one.
inline constexpr int32_t kGameWidth = 800;
inline constexpr int32_t kGameHeight = 600;
inline constexpr int32_t kGameSizeSlack = 40;

inline constexpr Area kArrowStrip{200, 510, 650, 560};
// The beat point of each edition; the café's moves right by the number in its
// delay box.
inline constexpr Offset kBeatPointHome{485, 497};
inline constexpr Offset kBeatPointCafe{493, 492};
// A beat point whose red is this or less is dark: press the key.
inline constexpr int32_t kBeatDarkestRed = 150;
// Its red is exactly 0 while the game holds the lobby back.
inline constexpr Offset kHoldPoint{30, 580};

inline constexpr Area kCloseMarkArea{560, 185, 590, 230};
inline constexpr Area kReadyPromptArea{20, 60, 120, 100};
inline constexpr Area kStartPromptArea{10, 60, 120, 100};

}  // namespace velmora::place
