// The user's use of the mouse buttons and the keyboard, read from the
// runtime's record, which the system's input hooks stamp in event order
// (the program's own keys left out), plus the switches of windows the loops
// see. Reading it takes nothing from any other program.
#pragma once

#include <cstdint>

namespace velmora {

// What one look saw, with its times measured at the look.
struct UserInputLook {
  uint32_t atMs;          // the tick count of the look
  bool buttonHeld;        // a mouse button is down now
  uint32_t buttonEvents;  // presses and releases seen so far: equal counts in two looks mean no use between
  uint32_t mouseIdleMs;   // since a mouse button was last pressed or released
  uint32_t idleMs;        // since a button, a key or a switch of windows was last seen
};

// The idle time when no use was ever seen.
inline constexpr uint32_t kNeverUsedMs = 0xFFFFFFFFu;

// Reads the record. The look is written to `look` (a structure returned by
// value crosses the image's boundary differently on 32-bit Windows and a
// 32-bit Linux test host).
void LookAtUserInput(UserInputLook& look);

// Records that the user moved the foreground to another window (a click or
// a key on another desktop, or one the system did not show the hooks): it
// counts as a use of mouse or keys.
void RecordWindowSwitch();

}  // namespace velmora
