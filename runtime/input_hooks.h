// The user's own input, recorded in event order: a thread of its own holds
// low-level keyboard and mouse hooks that do nothing but stamp the runtime's
// record (runtime/user_input_record.h).
#pragma once

#include "platform/user_input_state.h"

namespace velmora::runtime {

// Fills `state` from the record. The first call starts the hooks' thread;
// when the system refuses the hooks, every call reads the buttons' state
// instead (and the trace says so once).
void ReadUserInput(UserInputState& state);

}  // namespace velmora::runtime
