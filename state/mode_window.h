// A mode window's identity: its identifiers and its copy of the state. Every
// routine that belongs to a mode window takes one of these, so one routine
// serves both windows. Thread arguments carry the window's number.
#pragma once

#include <cstdint>

#include "state/globals.h"
#include "contract/properties.h"
#include "state/ids.h"

namespace velmora {

enum class Mode : int32_t { Home = 0, Cafe = 1 };

struct ModeWindow {
  Mode mode;
  const ids::ModeWindowIds& ids;
  ModeState& state;
};

inline ModeWindow WindowOf(Mode mode) {
  return mode == Mode::Cafe ? ModeWindow{mode, ids::kCafe, globals.cafe} : ModeWindow{mode, ids::kHome, globals.home};
}

// A thread argument: the window's number in the low 16 bits and a routine's
// own 16-bit value (a virtual-key code for the key-repeat workers) above.
inline uintptr_t PackThreadArgument(Mode mode, int32_t value = 0) {
  return static_cast<uintptr_t>(static_cast<uint32_t>(value) << 16 | static_cast<uint32_t>(mode));
}
inline Mode ModeOfArgument(void* argument) {
  return static_cast<Mode>(reinterpret_cast<uintptr_t>(argument) & 0xFFFF);
}
inline int32_t ValueOfArgument(void* argument) {
  return static_cast<int32_t>((reinterpret_cast<uintptr_t>(argument) >> 16) & 0xFFFF);
}

// Reads a toggle's on/off property (its run switch).
inline bool SwitchOn(const ModeWindow& window, uint32_t toggle) {
  return rt::ReadProperty(window.ids.window, toggle, kPropertyOnOff) == 1;
}

// The three toggles of a mode window, in the order of their facts
// (workers/toggle_facts.h).
enum class Toggle : uint8_t { ArrowPlay, KeyRepeat, AutoStart };  // F10, F11, F3
inline constexpr Toggle kToggles[] = {Toggle::ArrowPlay, Toggle::KeyRepeat, Toggle::AutoStart};

// The window's picture button of the toggle, whose on/off property is the
// run switch of its workers.
inline uint32_t SwitchOf(const ModeWindow& window, Toggle toggle) {
  switch (toggle) {
    case Toggle::ArrowPlay: return window.ids.arrowPlayToggle;
    case Toggle::KeyRepeat: return window.ids.keyRepeatToggle;
    case Toggle::AutoStart: return window.ids.autoStartToggle;
  }
  return 0;
}
inline bool IsOn(const ModeWindow& window, Toggle toggle) { return SwitchOn(window, SwitchOf(window, toggle)); }

}  // namespace velmora
