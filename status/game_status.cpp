/*
 * Turns what is learned of the game's window into status facts for a mode window, and clears facts
 * once the toggles they concern are off. Each routine ends in one SetStatusFacts call with a mask,
 * so only the facts it owns are replaced and the others stay.
 */
#include "status/game_status.h"

#include "game/game_checks.h"
#include "game/game_window.h"
#include "game/window_lookup.h"
#include "status/status_line.h"

namespace velmora {

bool AnyToggleOn(const ModeWindow& window) {
  for (const Toggle toggle : kToggles) {
    if (IsOn(window, toggle)) return true;
  }
  return false;
}

// Without the game nothing is known of its process or window: only "no game"
// may be said, and only while a toggle is on.
int32_t CheckGame(const ModeWindow& window, GameLookup lookup) {
  const int32_t game = lookup == GameLookup::kAfresh ? LookUpGame(window.state) : KeptOrLookedUpGame(window.state);
  uint32_t facts = 0;
  int32_t scale = 100;
  if (IsWindowFound(game)) {
    const GameAccess access = GameAccessOf(game);
    const GameWindowLook look = LookAtGameWindow(game);
    scale = look.scalePercent;
    if (access.elevated) facts |= kStatusGameElevated;
    if (access.refused) facts |= kStatusGameProcessRefused;
    // A scale of 100 is normal and 0 or less is unknown, so only a value such as 150 marks the
    // game stretched.
    if (scale > 0 && scale != 100) facts |= kStatusGameStretched;
    if (look.shape == GameShape::kMaximised) facts |= kStatusGameMaximised;
    if (look.shape == GameShape::kFullScreen) facts |= kStatusGameFullScreen;
    if (look.shape == GameShape::kResized) facts |= kStatusGameResized;
  } else if (AnyToggleOn(window)) {
    facts = kStatusNoGame;
  }
  // The mask covers every game fact and no game, so facts from an earlier lookup that no longer
  // hold are cleared.
  SetStatusFacts(window, kStatusNoGame | kStatusGameFacts, facts, scale);
  return game;
}

void ReportPictures(const ModeWindow& window, uint32_t fact, bool written) {
  SetStatusFacts(window, fact, written ? 0 : fact);
}

void ClearWhatNoLongerApplies(const ModeWindow& window) {
  uint32_t gone = 0;
  // Facts for toggles still on stay as they are, since a zero bit outside `gone` is not in the
  // mask.
  if (!AnyToggleOn(window)) gone |= kStatusNoGame;
  if (!IsOn(window, Toggle::ArrowPlay)) gone |= kStatusArrowPicturesUnwritable;
  if (!IsOn(window, Toggle::AutoStart)) gone |= kStatusLobbyPicturesUnwritable;
  SetStatusFacts(window, gone, 0);
}

}  // namespace velmora
