// Keeps a mode window in sight: never under the game's window. Placed by
// the rule of game/window_placement.h when it opens and at every status
// check (once a second, which also sees the game found or moved); its home
// place is where the user last dragged it. User-interface thread.
#pragma once

#include "state/mode_window.h"

namespace velmora {

// Whether the window is open now.
bool IsOpen(const ModeWindow& window);

// At the window's opening, before it is first kept in sight: the place the
// user last dragged it to, where that lies on a monitor now, becomes its
// home and the window goes there; otherwise its home is where it opened.
void TakeHomePlace(const ModeWindow& window);

// Leaves the open window where it is while the game leaves that place
// free; otherwise moves it, keeping its size, home or beside the game as the
// rule says, without taking the focus or changing the stacking. Notes
// whether it still overlaps the game. Nothing for a window that is not open
// or is minimised.
void KeepInSight(const ModeWindow& window);

// The user has dragged the window: where it now lies is its home, kept for
// the next start.
void ModeWindowMoved(const ModeWindow& window);

}  // namespace velmora
