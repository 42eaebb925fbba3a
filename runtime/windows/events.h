// Running the application's event routines, and the notifications of
// controls that lead to them.
#pragma once

#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {

// Runs the routine bound to `event` of unit `unitIndex`, if any. A destroy of
// this window requested from inside the routine happens when it returns.
void RunEvent(OpenWindow& window, size_t unitIndex, int32_t event);

// Destroys the window now, or once its running event routines have returned.
void DestroyOpenWindow(OpenWindow& window);

// Messages that controls send to their parent (the window or a container):
// commands, owner drawing, colours, the pointer. True when handled.
bool HandleControlMessage(HWND receiver, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace velmora::runtime::win
