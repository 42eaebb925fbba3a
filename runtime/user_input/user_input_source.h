// The user's own input, recorded in event order while a reader watches it:
// a thread of its own registers for the system's raw keyboard and mouse
// input (delivered to its message-only window whatever window is in front)
// and does nothing but stamp the runtime's record
// (runtime/user_input/user_input_record.h). Raw input is posted: no event of the user's
// ever waits for this thread, however late it runs.
#pragma once

#include "contract/user_input_state.h"

namespace velmora::runtime {

// A reader starts (`on`) or stops watching. The first reader registers for
// raw input and the record counts a key now; the last one leaving removes
// the registration. When the system refuses it, the record reads the
// buttons' state instead (the trace says so). True while registered.
bool WatchUserInput(bool on);

// Fills `state` from the record. When the record's source missed input, the
// registration is made again.
void ReadUserInput(UserInputState& state);

}  // namespace velmora::runtime
