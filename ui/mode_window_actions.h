// A mode window's start-up, its toggle clicks, and its minimise and close
// buttons.
#pragma once

#include "state/mode_window.h"

namespace velmora {

// The created event of both mode windows.
void ModeWindowCreated(const ModeWindow& window);

// A click on a toggle runs it on a thread of its own, as its hotkey does: a
// toggle may wait for workers to stop, and the user-interface thread must not
// wait (and re-enter its message loop) inside a button's click.
void ClickArrowPlay(Mode mode);
void ClickKeyRepeat(Mode mode);
void ClickAutoStart(Mode mode);

void MinimiseModeWindow(const ModeWindow& window);
void CloseModeWindow(const ModeWindow& window);

// A click on the status line looks again at once; when the game runs as
// administrator and the helper does not, it offers to start the helper
// again as administrator (the system's prompt) and ends this one once the
// new one runs.
void StatusLineClicked(const ModeWindow& window);

}  // namespace velmora
