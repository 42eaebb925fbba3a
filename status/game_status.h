// What stands in the way of a mode window's toggles on the game's side, and
// of their pictures, put on the window's status line.
#pragma once

#include <cstdint>

#include "state/mode_window.h"

namespace velmora {

// Whether any of the window's three toggles is on.
bool AnyToggleOn(const ModeWindow& window);

enum class GameLookup { kAfresh, kKeptWhileShown };

// Looks the game's window up (kept in the state with its rectangle,
// game/game_window.h; `lookup` says whether the window found last is kept
// while it shows) and says on the status line whether a toggle is on
// without it, or, with it, whether it runs as administrator while the helper
// does not, refuses to be looked at, is stretched by the system, or is not
// the size the watched places need (maximised, full-screen, resized). Returns
// the lookup: a window or kNoWindow.
int32_t CheckGame(const ModeWindow& window, GameLookup lookup = GameLookup::kAfresh);

// After a toggle's batch of pictures was written (`fact`: the toggle's
// kStatus…PicturesUnwritable): whether all were.
void ReportPictures(const ModeWindow& window, uint32_t fact, bool written);

// After a toggle went off: what no longer applies goes from the status line
// (a toggle's pictures once it is off, no game once every toggle is).
void ClearWhatNoLongerApplies(const ModeWindow& window);

}  // namespace velmora
