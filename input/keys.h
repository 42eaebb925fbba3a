// Synthesised key presses through SendInput, one event per call.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace velmora {

inline constexpr int32_t kDefaultKeyDelay = 50;

// What SendKey sends: a whole press, or one event of it.
enum class KeyStroke { kPress, kDownOnly, kUpOnly };

// An optional truth value: the value and whether it was given.
struct OptionalTruth {
  bool value;
  bool given;
};
inline constexpr OptionalTruth kDerived{false, false};

// A full press (down, pause, up, pause), or a single event of it. A pause of
// 0 means kDefaultKeyDelay, one below 0 none; the extended flag, when not
// given, is MakesNoCharacter(virtualKey). The application sends only whole
// presses with the default pause and the derived flag (dance/auto_start.cpp:
// the prompts' Enter and F5); single events, other pauses and a given flag are
// the general routine's, covered by tests/input/keys_test.cpp.
void SendKey(int32_t virtualKey, KeyStroke stroke = KeyStroke::kPress, int32_t delayMs = 0,
             OptionalTruth extended = kDerived);

// True exactly when the key produces no character (arrows, function keys).
// SendKey and the key-repeat loop (dance/key_repeat.h) send such keys with
// the extended flag, which the arrow keys carry on a real keyboard.
bool MakesNoCharacter(int32_t virtualKey);

// The key's character from the keyboard layout; capital letters lowered.
int32_t KeyCharacter(int32_t virtualKey);

// The event record of one key: its virtual key and scan code, and the tag
// that keeps the program's own keys out of its record of the user's input.
win32_types::Input KeyRecord(int32_t virtualKey);

// Sends one event of the key. Its time stamp is 0: the system stamps it
// itself, so it never disagrees with the times of the messages it makes.
void SendKeyEvent(win32_types::Input& input, bool extended, bool up);

}  // namespace velmora
