// Click and hotkey actions, each on a thread of its own, run one at a time in
// the order they were started.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// Starts `action` with `argument` on a new thread whose handle is closed at
// once. Actions started this way run one at a time, in the order started.
void RunOnOwnThread(rt::ThreadRoutine action, int32_t argument);

}  // namespace velmora
