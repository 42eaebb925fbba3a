#include "dance/key_repeat.h"

#include "input/keys.h"
#include "platform/win32_types.h"
#include "timing/precise_wait.h"

namespace velmora {

void KeyRepeatLoop(const ModeWindow& window, int32_t virtualKey) {
  const uint32_t toggle = window.ids.keyRepeatToggle;
  const bool extended = MakesNoCharacter(virtualKey);
  win32_types::Input input = KeyRecord(virtualKey);
  // A full press as SendKey makes it, but the pauses end as soon as the
  // switch turns off, and a key that went down always comes up again.
  while (SwitchOn(window, toggle)) {
    SendKeyEvent(input, extended, false);
    const bool on = PreciseWaitWhileOn(kDefaultKeyDelay, window, toggle);
    SendKeyEvent(input, extended, true);
    if (!on || !PreciseWaitWhileOn(kDefaultKeyDelay, window, toggle)) return;
  }
}


uint32_t VELMORA_CALLBACK KeyRepeatThread(void* argument) {
  KeyRepeatLoop(WindowOf(ModeOfArgument(argument)), ValueOfArgument(argument));
  return 0;
}

}  // namespace velmora
