// What the runtime finds out about the game's process and window for the
// status line (core commands kCoreProcessAccess and kCoreWindowRects),
// shared by the application and the runtime. The rules that judge these
// facts are the application's (game/game_checks.h).
#pragma once

#include <cstdint>

namespace velmora {

// The bits kCoreProcessAccess answers with.
enum ProcessAccess : int32_t {
  kAccessHelperElevated = 1,  // the helper's own token is elevated
  kAccessGameElevated = 2,    // the game's process token is elevated
  kAccessRefused = 4,         // the game's process or its token refused a limited query
  kAccessNoProcess = 8,       // the window has no process (any more)
};

struct WindowBox {
  int32_t left, top, right, bottom;
};

// One window's outer rectangle read twice, in screen coordinates: as the
// helper (per-monitor DPI aware) reads it, in physical pixels, and in the
// window's own DPI awareness. A game the system stretches is smaller in the
// second by the scale it is drawn at.
// And how the window lies (`shape`, the bits below).
struct WindowRects {
  WindowBox asSeen;
  WindowBox own;
  int32_t shape;
};

enum WindowShape : int32_t {
  kShapeMinimised = 1,
  kShapeMaximised = 2,
  kShapeCoversMonitor = 4,  // its rectangle as seen covers the whole monitor it is on
};

}  // namespace velmora
