// Where a window of the helper goes so that the game's window never lies
// over it: a pure rule over plain rectangles, with no call to the system.
#pragma once

#include <cstdint>
#include <span>

#include "contract/display_areas.h"

namespace velmora {

struct PlacementInput {
  // The monitors and their work areas; the first counts as the primary one.
  std::span<const DisplayArea> displays;
  bool gameShown;   // the game's window is known and `game` is its outer rectangle
  ScreenRect game;
  ScreenRect window;  // where the window is now; its size is kept
  // Where the window goes first when it must make way: the user's own
  // place, else where it opened (its top-left corner).
  int32_t homeLeft;
  int32_t homeTop;
};

struct Placement {
  ScreenRect rect;
  // No place beside the game had room: the window stays where it is and
  // still overlaps the game's rectangle.
  bool underGame;
};

// The window stays where it is while that place shares no pixel with the
// game and lies at least partly on a work area (whoever put it there); else
// it goes to its home place when that is so; else it goes beside the game: right of it when the work area of the game's monitor has room,
// else left, else below, else above; then the same on the other monitors in
// their order. A place beside the game lies wholly inside one work area and
// shares no pixel with the game. Without room anywhere it stays where it is
// (moved onto the game's work area when it was off every one). Without the
// game, a window off every work area is moved into the first it fits in.
Placement PlaceOutsideGame(const PlacementInput& input);

// Whether two rectangles share a pixel (right and bottom are exclusive).
bool Overlap(const ScreenRect& a, const ScreenRect& b);

// Whether the rectangle shares a pixel with any work area.
bool OnAWorkArea(const ScreenRect& rect, std::span<const DisplayArea> displays);

}  // namespace velmora
