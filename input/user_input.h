// The user's use of the mouse buttons, the pointer and the keyboard, read
// from the runtime's record, which the system's input events stamp in event
// order (the program's own keys left out) while a reader watches it, plus
// the switches of windows the loops see. Reading it takes nothing from any
// other program.
#pragma once

#include <cstdint>

namespace velmora {

// What one look saw, with its times measured at the look.
struct UserInputLook {
  uint32_t atMs;          // the tick count of the look
  bool buttonHeld;        // a mouse button is down now
  uint32_t buttonEvents;  // presses and releases seen so far: equal counts in two looks mean no use between
  uint32_t typingEvents;  // keys and pointer movements seen so far, counted as buttonEvents are
  uint32_t mouseIdleMs;   // since a mouse button was last pressed or released
  uint32_t typingIdleMs;  // since a key was last pressed or released, or the pointer or the wheel last moved
  uint32_t idleMs;        // since any of these or a switch of windows was last seen
};

// The idle time when no use was ever seen.
inline constexpr uint32_t kNeverUsedMs = 0xFFFFFFFFu;

// A reader starts (`on`) or stops watching the record; each start is
// followed by one stop. While anyone watches, the record follows the
// system's input events; at the first start it counts a key pressed now.
void WatchUserInput(bool on);

// Reads the record. The look is written to `look` (a structure returned by
// value crosses the image's boundary differently on 32-bit Windows and a
// 32-bit Linux test host).
void LookAtUserInput(UserInputLook& look);

// Records that the user moved the foreground to another window (a click or
// a key on another desktop, or one the system did not show the record): it
// counts as a use of mouse or keys.
void RecordWindowSwitch();

}  // namespace velmora
