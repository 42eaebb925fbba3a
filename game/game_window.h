// The game's window as a mode window keeps it: looked up by the game's
// process name, kept in the window's state with its rectangle.
#pragma once

#include <cstdint>

#include "state/globals.h"

namespace velmora {

// Looks the game's window up and stores it in `state.gameWindow`, and its
// rectangle in `state.gameRect` when it can be read (without the game the
// rectangle keeps its last value). Returns the lookup: a window or
// kNoWindow.
int32_t LookUpGame(ModeState& state);

// The same, but the window found last is kept while it stands and shows (two
// questions to the system instead of a process snapshot and a walk over
// every window, which are costly, under Wine most of all). For checks that
// run on a clock; a user's action looks up afresh.
int32_t KeptOrLookedUpGame(ModeState& state);

// Whether the window found last still stands and shows (the same two
// questions). A worker that presses a key on what it sees where the game
// was asks first: once the game has closed, that place shows another window,
// and the key would go to whatever is in front.
bool GameStillShown(const ModeState& state);

}  // namespace velmora
