// The automation-object operations the dance loops use, on the mode window's
// own object, with the fixed search settings: exact colours ("000000"),
// similarity 0.5, rows top to bottom. The settings are the helper's as they
// always were; the reference pictures (tools/pictures) are drawn to be found
// with them, and changing them changes what the loops see.
#pragma once

#include <cstdint>

#include "state/globals.h"
#include "game/screen_coordinate.h"

namespace velmora {

// The matches as "index,x,y|..." in a new heap text (null or empty: none).
char* FindPictures(const ModeState& state, const ScreenRect& rect, const char* pictures);

// Whether any of the pictures is in the rectangle.
bool PicturePresent(const ModeState& state, const ScreenRect& rect, const char* pictures);

// Presses the key through the object (the plug-in holds it down 20 ms,
// contract/key_hold.h); returns at once.
void PressKey(const ModeState& state, int32_t virtualKey);

}  // namespace velmora
