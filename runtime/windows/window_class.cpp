/*
 * Registers a window class with only the procedure, module, arrow cursor, background and name set.
 * Every other field stays zero.
 */
#include "runtime/windows/window_class.h"

namespace velmora::runtime::win {

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace velmora::runtime::win
