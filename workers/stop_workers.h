// Stopping every worker at program end.
#pragma once

#include <cstdint>

namespace velmora {

// The bounds of program end, so the program ends within two seconds of its
// close button whatever the game or a stuck action does: the wait for a
// toggle action to give up the lock, and the wait for all workers together.
inline constexpr int32_t kEndLockWaitMs = 500;
inline constexpr int32_t kEndStopWaitMs = 1000;

// Program end: under the toggle lock, marks the program as ending (every
// later toggle action does nothing), turns every switch off, then stops
// every worker of both windows and waits (bounded) for them to leave. True
// when all have ended; false too when the lock could not be had (the
// workers' slots are then left alone).
bool EndAllWorkers();

}  // namespace velmora
