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

// Runs until the toggle reads off. While the pixel is bright it probes again
// kProbeSpacingMs later (twice per 60 Hz frame: a beat is never missed, and
// the loop does not spin); after a key it waits the plug-in's key hold.
void BeatKeyLoop(const ModeWindow& window);

uint32_t VELMORA_CALLBACK BeatKeyThread(void* argument);

}  // namespace velmora
