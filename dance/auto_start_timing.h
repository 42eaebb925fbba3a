// The times of automatic ready and start: when the game may be brought
// forward, how long the user's input must have been quiet before a focus
// change or a prompt's key, and the pauses of the loop.
#pragma once

#include <cstdint>

namespace velmora {

// The game is brought forward once the user has used no mouse button, key or
// pointer and switched to no other window for this long: they have left the
// helper alone.
inline constexpr uint32_t kUserAwayMs = 1000;

// Before a prompt's key, no button has been pressed or released for this
// long, counted from the release. The release reaches the window under the
// click after the input record sees it; a focus change in between takes the
// keyboard focus from the pressed button, and the button then drops the
// click.
inline constexpr uint32_t kMouseQuietMs = 100;

// Before a focus change for a prompt's key, no key has been pressed and the
// pointer has not moved for this long. Longer than the pause between a
// typist's keys and words, so the focus is never taken mid-word from a user
// typing or scrolling in another window; equal to the away time, since a
// user who has been quiet that long has left the helper alone anyway.
inline constexpr uint32_t kTypingQuietMs = kUserAwayMs;

// While a button is held the quiet wait looks again this often.
inline constexpr int32_t kButtonHeldRecheckMs = 10;

// While the hold watcher holds the loop, it re-reads its switch and the flag
// this often: a short pause keeps it from spinning a processor for the
// hold's second or more.
inline constexpr int32_t kHeldRecheckMs = 10;

// A pass that found no prompt pauses this long before the next: a prompt
// stays up for seconds, and a loop without a pause would search the screen
// hundreds of times a second.
inline constexpr int32_t kNothingFoundPauseMs = 50;

// The pauses after a prompt's key before the next pass: long enough for the
// game to take the answer and the prompt off the screen, so no prompt is
// answered twice; the start prompt's key is followed by the next pass at
// once (a second F5 on the start button does no harm).
inline constexpr int32_t kAfterCloseMarkMs = 2000;
inline constexpr int32_t kAfterReadyMs = 1000;
inline constexpr int32_t kAfterStartMs = 0;

}  // namespace velmora
