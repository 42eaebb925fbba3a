// Things about the game that stop the helper without an error: a game
// process running elevated while the helper does not (the system drops the
// helper's keys), a game window the system stretches because the game is
// not DPI aware, and a game window not at the size the watched places were
// measured on (every watched place and picture is then off). The facts come
// from the runtime (contract/game_checks.h); the rules are here.
#pragma once

#include <cstdint>

#include "contract/game_checks.h"

namespace velmora {

struct GameAccess {
  bool elevated;  // the game runs as administrator and the helper does not: its keys are dropped
  bool refused;   // the game's process cannot be looked at, and the helper is not elevated either
};
GameAccess GameAccessOf(int32_t window);

enum class GameShape {
  kAsMeasured,  // the size the watched places need, or minimised (nothing shows)
  kMaximised,
  kFullScreen,  // not maximised, but covering its whole monitor
  kResized,
};

struct GameWindowLook {
  int32_t scalePercent;  // the scale the system draws it at (100: not stretched); 0: not read (it closed)
  GameShape shape;
};
GameWindowLook LookAtGameWindow(int32_t window);

// The scale of two readings of one rectangle: the width as seen over the
// width in the window's own awareness, rounded to a whole percent (the
// heights when the width is empty); 100 when both are empty.
int32_t StretchPercent(const WindowRects& rects);

// How the window lies, judged on its size in its own pixels (a stretched
// window is said as such first).
GameShape ShapeOf(const WindowRects& rects);

}  // namespace velmora
