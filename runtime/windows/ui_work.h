// Work that other threads hand to the user-interface thread: posted, never
// sent, so no thread ever waits for the user-interface thread.
#pragma once

#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {

// A message-only window on the user-interface thread that runs posted work.
void CreateWorkWindow(HINSTANCE instance);
void PostWork(const PendingWork& work);

}  // namespace velmora::runtime::win
