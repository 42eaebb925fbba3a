// Which window is in front: the application brings the game forward when it
// is not.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// The foreground window's handle as the application holds handles (32 bits,
// sign-extended back on use); 0 when no window is in front.
int32_t ForegroundWindow();

// Whether the window's thread handles a message within `ms`: false at once
// for a thread the system already calls hung, and for no window.
bool WindowAnswers(int32_t window, uint32_t ms);

// Restores a minimised window (posted to its thread, never waited for) and
// makes it the foreground window; true when it became the foreground.
bool ShowWindowInFront(int32_t window);

}  // namespace velmora::runtime
