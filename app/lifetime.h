// The global state's life: filled at program start, released at its end.
#pragma once

namespace velmora {

// Allocates the global state's blocks and lists.
void InitGlobals();

}  // namespace velmora

// The end-of-program routine the runtime calls once, however the program ends:
// stops every worker, then releases the global state.
extern "C" void StopWorkersAndReleaseGlobals();
