// Click and hotkey actions, each on a thread of its own, run one at a time in
// the order they were started.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// How long an action waits for the one before it once that one runs its
// routine; queued behind one that waits itself, it keeps its place.
inline constexpr uint32_t kTurnWaitMs = 3000;

// Starts `action` with `argument` on a new thread that first waits for the
// action started before it to end. Called on the user-interface thread only;
// it never waits. When the thread cannot start, that action does not run.
void RunInTurnOnOwnThread(rt::ThreadRoutine action, int32_t argument);

// Closes the handle kept of the action thread started last (program end); an
// action started after it waits for none before it.
void ReleaseActionChain();

}  // namespace velmora
