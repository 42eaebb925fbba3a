// The short sound that tells a user who cannot see the helper's window
// which way a hotkey switched a toggle (core command kCoreToggleSound).
#pragma once

namespace velmora::runtime {

// Starts the system's sound for a device connected (on) or disconnected
// (off), a rising and a falling pair in every Windows sound scheme, and
// returns at once. Where the scheme has none, the default beep and the
// information sound stand in; with sounds turned off, nothing is heard.
void PlayToggleSound(bool on);

}  // namespace velmora::runtime
