// The user's own input, recorded in event order: a thread of its own holds
// low-level keyboard and mouse hooks that do nothing but stamp the runtime's
// record (runtime/user_input_record.h), from the start of the program.
#pragma once

#include "contract/user_input_state.h"

namespace velmora::runtime {

// Starts the hooks' thread (once; later calls do nothing) and waits until
// the system has taken or refused the hooks. When it refuses them, every
// read takes the buttons' state instead (and the trace says so once).
void StartInputHooks();

// Fills `state` from the record, starting the hooks first if need be.
void ReadUserInput(UserInputState& state);

}  // namespace velmora::runtime
