// Automatic ready and start: while the window's F3 toggle is on and the hold
// watcher does not hold it back, keep the game in front once the user has
// left mouse and keyboard alone for a second (whichever window is in front),
// and answer the first lobby prompt found: the close mark with Enter (then
// 2000 ms), the ready prompt with F5 (then 1000 ms), the start prompt with
// F5. Before a key the loop waits until the mouse has been quiet for a
// moment after its last release, looks for the prompt again, and presses
// only when it is still shown, the hold flag is clear and no button was
// touched since the mouse settled, bringing the game forward first. A pass
// that found no prompt pauses briefly before the next.
#pragma once

#include <cstdint>

#include "state/mode_window.h"
#include "contract/entries.h"

namespace velmora {

// Runs until the toggle reads off. Its pauses wake early when the toggle
// turns off, and no key goes out after that; a key press under way is
// always completed with its key-up.
void AutoReadyStartLoop(const ModeWindow& window);

uint32_t VELMORA_CALLBACK AutoStartThread(void* argument);

}  // namespace velmora
