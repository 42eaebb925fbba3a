// Keeping the game window in front and giving it the keyboard.
#pragma once

#include <cstdint>

namespace velmora {

// How long ForceForeground waits for the window's thread to answer before
// it goes on without attaching to it.
inline constexpr int32_t kAnswerWaitMs = 200;

// Moves the window into (or out of) the topmost band without moving or
// resizing it; the change is posted, never waited for.
void SetTopmost(int32_t window, bool on);

// Attaches to the window's input queue, activates it, detaches, then makes it
// the foreground window; true when that last step succeeded. When the
// window's thread does not answer within kAnswerWaitMs the attach and
// activation are left out.
bool ForceForeground(int32_t window);

// The foreground window; 0 while there is none.
int32_t ForegroundWindow();

// True when the window is the foreground window.
bool IsForeground(int32_t window);

// Brings the game forward unless it already is the foreground window. The
// caller decides when the user can spare the foreground (no mouse button
// held, see input/user_input.h). True when it called ForceForeground.
bool BringGameForward(int32_t game);

}  // namespace velmora
