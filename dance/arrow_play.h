// Arrow play: while the window's F10 toggle is on, look for the row of arrow
// pictures in a fixed strip of the game window on a grid of looks, confirm a
// row when a look equals the latest looks taken one and two look spacings
// before it (by the looks' own times, whatever a look costs), and press the
// arrows' keys left to right on a grid from the first key-down, through the
// window's automation object. The figures are in dance/arrow_rhythm.h.
#pragma once

#include <cstdint>

#include "state/mode_window.h"
#include "contract/entries.h"

namespace velmora {

// Runs until the toggle reads off. Every wait wakes early when it turns off,
// and from then on nothing more is looked for or pressed: a row being
// confirmed or played when play is switched off is dropped.
void ArrowPlayLoop(const ModeWindow& window);

// Thread entry; the argument is PackThreadArgument(mode).
uint32_t VELMORA_CALLBACK ArrowPlayThread(void* argument);

}  // namespace velmora
