// A full key press through SendInput: key down, a short hold, key up.
#pragma once

namespace velmora::plugin {

// How long the key is held. Games that read the keyboard state once per frame
// must see the key down in at least one frame: 20 ms covers a 60 Hz frame
// (16.7 ms) and still keeps presses of a row 50 ms apart well separated.
inline constexpr unsigned kKeyHoldMilliseconds = 20;

// Sends the press to the foreground window. The scan code comes from the
// keyboard layout; the key counts as extended exactly when it produces no
// character (arrows, function keys), as for the helper's own key input.
// Returns false for a code outside 1..254 or when the system refused an event.
bool PressKey(long virtualKey);

}  // namespace velmora::plugin
