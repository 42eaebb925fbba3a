// Registration of the runtime's own window classes: the top-level window, the
// self-drawn controls and the message-only work window.
#pragma once

#include <windows.h>

namespace velmora::runtime::win {

// Registers class `name` of this module with the arrow pointer and the given
// background brush (nullptr: the class paints its own background). A class
// registered before stays as it was.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background);

}  // namespace velmora::runtime::win
