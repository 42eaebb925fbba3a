// The two automation-object operations the dance loops use, on the mode
// window's own object, with the fixed search settings: exact colours
// ("000000"), similarity 0.5, rows top to bottom.
#pragma once

#include <cstdint>

#include "state/globals.h"
#include "game/screen_coordinate.h"

namespace velmora {

// The matches as "index,x,y|..." in a new heap text (null or empty: none).
char* FindPictures(const ModeState& state, const ScreenRect& rect, const char* pictures);

// Whether any of the pictures is in the rectangle.
bool PicturePresent(const ModeState& state, const ScreenRect& rect, const char* pictures);

void PressKey(const ModeState& state, int32_t virtualKey);

}  // namespace velmora
