// The i686 DLL-command call (call_i686.S) and the stack-balance rule the
// runtime applies to it. Portable: the 32-bit test host assembles and runs
// the same code.
#pragma once

#include <cstdint>

#include "runtime/host/shutdown.h"

// Pushes args[argc-1] .. args[0] (right to left), calls `function` and stores
// in *stackDelta how far the stack pointer ended up from where it was before
// the arguments were pushed: 0 for a stdcall function given its own argument
// count. The stack is restored either way.
extern "C" intptr_t velmora_call_counted(const void* function, int32_t argc, const intptr_t* args,
                                         int32_t* stackDelta);

namespace velmora::runtime {

inline intptr_t CallCounted(const void* function, int32_t argc, const intptr_t* args, int32_t* stackDelta) {
  return velmora_call_counted(function, argc, args, stackDelta);
}

// Calls a DLL command's function: one that does not leave the stack where it
// found it (a cdecl function, or a wrong argument count) is run-time error 6,
// handed to `report`, which does not return.
template <class Report>
intptr_t CallBalanced(const void* function, int32_t argc, const intptr_t* args, Report report) {
  int32_t stackDelta = 0;
  const intptr_t result = velmora_call_counted(function, argc, args, &stackDelta);
  if (stackDelta != 0) report(kErrorUnbalancedStack);
  return result;
}

}  // namespace velmora::runtime
