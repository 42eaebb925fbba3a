#include "status/game_status.h"

#include "game/game_window.h"
#include "game/window_lookup.h"
#include "status/status_line.h"

namespace velmora {
namespace {

bool On(const ModeWindow& window, uint32_t toggle) { return SwitchOn(window, toggle); }

}  // namespace

bool AnyToggleOn(const ModeWindow& window) {
  return On(window, window.ids.arrowPlayToggle) || On(window, window.ids.keyRepeatToggle) ||
         On(window, window.ids.autoStartToggle);
}

int32_t CheckGame(const ModeWindow& window) {
  const int32_t game = LookUpGame(window.state);
  const bool found = IsWindowFound(game);
  SetStatusFacts(window, kStatusNoGame, !found && AnyToggleOn(window) ? kStatusNoGame : 0);
  return game;
}

void ReportPictures(const ModeWindow& window, uint32_t fact, bool written) {
  SetStatusFacts(window, fact, written ? 0 : fact);
}

void ClearWhatNoLongerApplies(const ModeWindow& window) {
  uint32_t gone = AnyToggleOn(window) ? 0 : kStatusNoGame;
  if (!On(window, window.ids.arrowPlayToggle)) gone |= kStatusArrowPicturesUnwritable;
  if (!On(window, window.ids.autoStartToggle)) gone |= kStatusLobbyPicturesUnwritable;
  SetStatusFacts(window, gone, 0);
}

}  // namespace velmora
