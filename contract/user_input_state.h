// What the runtime knows of the user's own mouse, pointer and keys, as the
// application reads it (core command kCoreUserInput). The runtime builds it
// from the system's raw input, in event order, while a reader watches it
// (core command kCoreWatchUserInput); events the program sends itself carry
// kOwnInputTag and are left out.
#pragma once

#include <cstdint>

namespace velmora {

// The extra information of every key event the program sends itself (its
// own key presses and the automation plug-in's): the input record leaves
// events with this tag out.
inline constexpr uintptr_t kOwnInputTag = 0x564C4D52;  // "VLMR"

// A button's bit in UserInputState::buttonsHeld.
enum UserButton : uint32_t {
  kButtonLeft = 1,
  kButtonRight = 2,
  kButtonMiddle = 4,
  kButtonX1 = 8,
  kButtonX2 = 16,
};

// Bits of UserInputState::flags.
enum UserInputFlag : uint32_t {
  kInputFromEvents = 1,  // from the system's input events; without it, from reading the buttons' state
  kButtonUseSeen = 2,    // lastButtonMs holds a time
  kKeyUseSeen = 4,       // lastKeyMs holds a time
  kMoveSeen = 8,         // lastMoveMs holds a time
};

// Times are tick counts (kCoreTickCount).
struct UserInputState {
  uint32_t nowMs;         // when the record was read
  uint32_t flags;         // UserInputFlag bits
  uint32_t buttonsHeld;   // UserButton bits of the buttons down now
  uint32_t buttonEvents;  // presses and releases seen so far (wraps)
  uint32_t lastButtonMs;  // the latest press or release of any button
  uint32_t keyEvents;     // key events seen so far, and input of unknown kind the events missed (wraps)
  uint32_t lastKeyMs;     // the latest of those
  uint32_t moveStamps;    // milliseconds in which the pointer moved or the wheel turned (wraps)
  uint32_t lastMoveMs;    // the latest of those
};

}  // namespace velmora
