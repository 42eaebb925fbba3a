// The number the user typed into a mode window's "延时:" edit box.
#pragma once

#include <cstdint>

#include "state/mode_window.h"

namespace velmora {

// The leading decimal integer of a text: blanks, an optional sign, then
// digits ("12ab" -> 12); 0 when there are no digits. More than nine digits
// give 999999999.
int32_t LeadingInteger(const char* text);

// The edit box's text read now (the runtime hands back a new heap text) and
// converted with LeadingInteger.
int32_t ReadDelayNumber(const ModeWindow& window);

}  // namespace velmora
