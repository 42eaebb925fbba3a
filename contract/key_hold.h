// How long the automation object's key press keeps a key down. The plug-in
// holds each key this long; a loop that must not press again while the game
// still takes the key waits this long after a press.
#pragma once

#include <cstdint>

namespace velmora {

// Games that read the keyboard once per frame must see the key down in at
// least one frame: 20 ms covers a 60 Hz frame (16.7 ms) and leaves a row's
// keys, 50 ms apart, well separated.
inline constexpr int32_t kKeyHoldMs = 20;

}  // namespace velmora
