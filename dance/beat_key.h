// The beat key: while the window's F10 toggle is on, watch one pixel of the
// game window and press the space key when its red channel is 150 or less.
// The home copy waits n x 10 ms after a dark sample before the key; the café
// copy instead watches a point n pixels further right. n is the number in
// the window's "延时:" edit box.
#pragma once

#include <cstdint>

#include "state/mode_window.h"
#include "contract/entries.h"

namespace velmora {

// What differs between the two windows' beat keys.
struct BeatPlace {
  double dx;
  double dy;
  bool numberIsDelay;  // home: n x 10 ms delay; café: the point moves n pixels right
};

BeatPlace BeatPlaceOf(Mode mode);

// Runs until the toggle reads off; polls without pausing while the pixel is
// bright, as the beat must be caught at once.
void BeatKeyLoop(const ModeWindow& window);

uint32_t VELMORA_CALLBACK BeatKeyThread(void* argument);

}  // namespace velmora
