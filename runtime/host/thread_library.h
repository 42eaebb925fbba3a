// Support library 3: worker threads. Threads end by themselves (the
// application turns their run switch off); nothing here terminates one.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// Starts `routine` (an address inside the application's code) with
// `argument`; the handle goes into `*handleSlot` (0 on failure).
bool StartThread(uintptr_t routine, uint32_t argument, uint32_t* handleSlot);
// Closes the handle; the thread goes on until it returns.
bool CloseThreadHandle(uint32_t handle);
// True when the thread has ended within `ms` (negative: 0).
bool WaitForThread(uint32_t handle, int32_t ms);

}  // namespace velmora::runtime
