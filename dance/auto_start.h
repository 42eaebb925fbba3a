// Automatic ready and start: while the window's F3 toggle is on and the hold
// watcher does not hold it back, keep the game in front (unless the user
// works in one of the program's windows or holds a mouse button) and answer
// the first lobby prompt found: the close mark with Enter (then 2000 ms), the
// ready prompt with F5 (then 1000 ms), the start prompt with F5. Before each
// key the loop waits for the mouse buttons to be up and brings the game
// forward.
#pragma once

#include <cstdint>

#include "state/mode_window.h"
#include "platform/entries.h"

namespace velmora {

// Runs until the toggle reads off. Its pauses wake early when the toggle
// turns off, and no key goes out after that; a key press under way is
// always completed with its key-up.
void AutoReadyStartLoop(const ModeWindow& window);

uint32_t VELMORA_CALLBACK AutoStartThread(void* argument);

}  // namespace velmora
