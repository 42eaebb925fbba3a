// The message loop, the pump step and waits that keep the user-interface
// thread's messages flowing.
#pragma once

#include <windows.h>

#include <cstdint>

namespace velmora::runtime {

// GetMessage/Translate/Dispatch until WM_QUIT; returns its exit code.
int32_t RunMessageLoop();

// Dispatches the calling thread's waiting messages. A WM_QUIT met here is
// posted again so the message loop still sees it; the result tells whether
// one was met.
bool PumpMessages();

// Waits up to `ms` for `object` (null: just the time). On the user-interface
// thread messages are dispatched while waiting; elsewhere it is a plain wait.
// True when the object was signalled.
bool WaitPumping(HANDLE object, uint32_t ms);

}  // namespace velmora::runtime
