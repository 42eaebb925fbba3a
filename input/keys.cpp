/*
 * Builds SendInput keyboard records and sends key presses, one event per SendInput call. KeyRecord
 * fills in the virtual key, its scan code from the layout and the program's own tag. SendKey sets
 * the down or up flag and the extended flag for each event through SendKeyEvent, pausing with
 * PreciseWait after each half of a full press.
 */
#include "input/keys.h"

#include "timing/precise_wait.h"
#include "platform/runtime.h"
#include "contract/user_input_state.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

uint32_t MapVirtualKey(int32_t virtualKey, uint32_t mapType) {
  return static_cast<uint32_t>(rt::Dll(kDllMapVirtualKeyA, static_cast<uint32_t>(virtualKey), mapType));
}

}  // namespace

win32_types::Input KeyRecord(int32_t virtualKey) {
  win32_types::Input input{};
  input.type = win32_types::kInputKeyboard;
  input.ki.wVk = static_cast<uint16_t>(virtualKey);
  input.ki.wScan = static_cast<uint16_t>(MapVirtualKey(virtualKey, win32_types::kMapVkToVsc));
  input.ki.dwExtraInfo = kOwnInputTag;
  return input;
}

void SendKeyEvent(win32_types::Input& input, bool extended, bool up) {
  input.ki.dwFlags = (up ? win32_types::kKeyEventKeyUp : 0) | (extended ? win32_types::kKeyEventExtendedKey : 0);
  input.ki.time = 0;
  rt::Dll(kDllSendInput, 1, &input, static_cast<int32_t>(sizeof input));
}

int32_t KeyCharacter(int32_t virtualKey) {
  const auto character = static_cast<int32_t>(MapVirtualKey(virtualKey, win32_types::kMapVkToChar));
  // Adding 32 turns an ASCII capital into its lowercase letter, for example 'A' (65) into 'a'
  // (97).
  return character >= 'A' && character <= 'Z' ? character + 32 : character;
}

bool MakesNoCharacter(int32_t virtualKey) { return KeyCharacter(virtualKey) == 0; }

void SendKey(int32_t virtualKey, KeyStroke stroke, int32_t delayMs, OptionalTruth extended) {
  // Only 0 is replaced; a negative pause is passed on unchanged.
  const int32_t delay = delayMs == 0 ? kDefaultKeyDelay : delayMs;
  const bool isExtended = extended.given ? extended.value : MakesNoCharacter(virtualKey);
  win32_types::Input input = KeyRecord(virtualKey);
  if (stroke == KeyStroke::kDownOnly) {
    SendKeyEvent(input, isExtended, false);
  } else if (stroke == KeyStroke::kUpOnly) {
    SendKeyEvent(input, isExtended, true);
  } else {
    SendKeyEvent(input, isExtended, false);
    // The pause also follows the release, so presses sent one after another stay apart.
    PreciseWait(delay);
    SendKeyEvent(input, isExtended, true);
    PreciseWait(delay);
  }
}

}  // namespace velmora
