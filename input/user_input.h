// The user's use of the mouse buttons and the keyboard, as one record for the
// whole program. Every look reads the buttons and the typing keys once and
// stamps the record; every loop judges from the record, so no loop takes a
// "pressed since" bit that another loop needed.
#pragma once

#include <cstdint>

namespace velmora {

// What one look saw, with the record's times measured at the look.
struct UserInputLook {
  uint32_t atMs;        // the tick count of the look
  bool buttonHeld;      // a mouse button is down now
  uint32_t mouseIdleMs; // since a mouse button was last seen in use
  uint32_t idleMs;      // since a mouse button, a typing key or a switch of windows was last seen
};

// The idle time when no use was ever seen.
inline constexpr uint32_t kNeverUsedMs = 0xFFFFFFFFu;

// Reads the left, right and middle buttons and the typing keys (letters,
// digits, the number pad, punctuation, Backspace, Tab, Delete), each once: a
// button or key counts as used when it is down or was pressed since the
// previous read. The keys this program presses itself (Enter, F5, the
// arrows, space), the hotkeys and the modifier keys, whose "pressed since"
// bits the hotkey poll reads, are left alone. The look is written to `look`
// (a structure returned by value crosses the image's boundary differently
// on 32-bit Windows and a 32-bit Linux test host).
void LookAtUserInput(UserInputLook& look);

// Records a key the hotkey poll saw down or pressed (the hotkeys and the
// modifier keys, which a look leaves to the poll): it counts as a key use.
void RecordKeyUse();

// Records that the user moved the foreground to another window (a click or
// a key that a look may not have caught, say in a system that reports
// another thread's input late): it counts as a use of mouse or keys.
void RecordWindowSwitch();

}  // namespace velmora
