// Running one of the application's argument-less routines until it returns
// or ends the program. Natively the fake runtime's entries 0 and 9 throw; in
// the 32-bit host they return to the caller past the image's own frames,
// which have no unwind information.
#pragma once

#include <cstdint>

namespace velmora::i686 {

struct RoutineOutcome {
  bool ended = false;      // it ended the program (entry 0 or 9)
  int32_t errorCode = 0;   // entry 0's code; 0 for entry 9
  int32_t stackDelta = 0;  // how far the stack pointer moved over the call (host only)
};

RoutineOutcome RunToEnd(void (*routine)());

}  // namespace velmora::i686
