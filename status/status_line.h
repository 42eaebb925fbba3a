// The status line of a mode window: one short sentence about what stands in
// the way of its toggles, shown over the lower strip while there is one and
// hidden when there is none. Never a dialog: play goes on.
//
// The facts are set by whoever learns them (a toggle's action thread, the
// user-interface thread's checks) and the sentence is written by the one
// that changed them; the last writer always shows the latest facts.
#pragma once

#include <cstdint>

#include "state/mode_window.h"

namespace velmora {

// In the order of precedence: the sentence is about the first one present.
enum StatusFact : uint32_t {
  kStatusNoGame = 1u << 0,               // a toggle is on and the game's window is not found
  kStatusGameElevated = 1u << 1,         // the game runs as administrator, the helper does not
  kStatusGameProcessRefused = 1u << 2,   // the game's process refuses even to be looked at
  kStatusGameStretched = 1u << 3,        // the system draws the game enlarged (gameScalePercent)
  kStatusGameMaximised = 1u << 4,        // the game's window is maximised
  kStatusGameFullScreen = 1u << 5,       // the game covers its whole monitor
  kStatusGameResized = 1u << 6,          // the game's window is not the size the watched places need
  kStatusArrowPicturesUnwritable = 1u << 7,  // F10's pictures could not all be written
  kStatusLobbyPicturesUnwritable = 1u << 8,  // F3's pictures could not all be written
  kStatusSettingsUnsaved = 1u << 9,          // saving the settings file keeps failing
};
inline constexpr uint32_t kStatusGameFacts = kStatusGameElevated | kStatusGameProcessRefused | kStatusGameStretched |
                                             kStatusGameMaximised | kStatusGameFullScreen | kStatusGameResized;

// Replaces the facts of `mask` with those of `facts` (and the game's scale
// when `mask` holds kStatusGameStretched); shows the sentence again when
// that changed anything.
void SetStatusFacts(const ModeWindow& window, uint32_t mask, uint32_t facts, int32_t scalePercent = 0);
// Shows the sentence of the facts as they are (a window just created starts
// with its described, empty status line).
void ShowStatus(const ModeWindow& window);

// The window's taskbar button flashes until the user brings the window to
// the front, the focus left where it is: for a sentence shown while the
// window lies under the game, where no one sees it.
void FlashTaskbarButton(const ModeWindow& window);

// The fact the sentence for `facts` is about (the first one present); 0
// when there is nothing to say.
uint32_t SaidFact(uint32_t facts);
// The sentence for `facts` as a new heap text (GBK); the empty text when
// there is nothing to say.
char* StatusSentence(uint32_t facts, int32_t scalePercent);

}  // namespace velmora
