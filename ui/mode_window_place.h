// Keeps a mode window in sight: never under the game's window. Placed by
// the rule of game/window_placement.h when it opens and at every status
// check (once a second, which also sees the game found or moved), and its
// home place taken from where the user drags it. User-interface thread.
#pragma once

#include "state/mode_window.h"

namespace velmora {

// Whether the window is open now.
bool IsOpen(const ModeWindow& window);

// At the window's opening, before it is first placed: its home is the place
// the user last moved it to, else where it opened.
void TakeHomePlace(const ModeWindow& window);

// Moves the open window, keeping its size, to its home place or beside the
// game as the rule says, without taking the focus or changing the stacking;
// notes whether it still overlaps the game. Nothing for a window that is
// not open or is minimised.
void KeepInSight(const ModeWindow& window);

// The user has dragged the window: where it now lies is its home, kept for
// the next start.
void ModeWindowMoved(const ModeWindow& window);

}  // namespace velmora
