// Keeping the game window in front and giving it the keyboard, without
// taking the foreground from the user while they work in one of the
// program's own windows.
#pragma once

#include <cstdint>

namespace velmora {

// Moves the window into (or out of) the topmost band without moving or
// resizing it.
void SetTopmost(int32_t window, bool on);

// Attaches to the window's input queue, activates it, detaches, then makes it
// the foreground window; true when that last step succeeded.
bool ForceForeground(int32_t window);

// True while the left, right or middle mouse button is down, or when one was
// pressed since the last look (a whole click that fell between two looks).
bool MouseButtonUsed();

// Brings the game forward between prompts: not when it already is the
// foreground window, not while one of the program's own windows is (the
// user works in it) or no window is, and not while a mouse button is held
// (a click under way would lose its button-up). True when it called
// ForceForeground.
bool KeepGameInFront(int32_t game);

// Brings the game forward right before a key press meant for it, unless it
// already is the foreground window. The caller waits until no mouse button
// is held first. True when it called ForceForeground.
bool BringGameForward(int32_t game);

}  // namespace velmora
