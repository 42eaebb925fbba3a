/*
 * Reaches the one windows state, made on the first call, and maps window identifiers and handles
 * back to open windows and their controls; each lookup scans the open list, so a pointer stored in
 * a window is returned only while that window is still listed.
 */
#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {

WindowsState& Windows() {
  static WindowsState windows;
  return windows;
}

OpenWindow* FindOpenWindow(uint32_t windowId) {
  for (const auto& window : Windows().open) {
    if (window->description->id == windowId && !window->closing && window->hwnd) return window.get();
  }
  return nullptr;
}

OpenWindow* OpenWindowOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  // The pointer was set at WM_NCCREATE and is cleared at WM_NCDESTROY; check
  // it is one of ours before trusting it.
  auto* candidate = reinterpret_cast<OpenWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
  for (const auto& window : Windows().open) {
    if (window.get() == candidate) return candidate;
  }
  return nullptr;
}

Control* ControlOf(HWND hwnd) {
  OpenWindow* window = OpenWindowOf(hwnd);
  if (window == nullptr || GetAncestor(hwnd, GA_ROOT) == hwnd) return nullptr;
  const int index = GetDlgCtrlID(hwnd) - kFirstControlId;
  // Index 0 is the window's own unit, never a child control; a child with identifier 103 maps to
  // controls[3] and is kept only when that control's handle is this one.
  if (index <= 0 || static_cast<size_t>(index) >= window->controls.size()) return nullptr;
  Control& control = window->controls[static_cast<size_t>(index)];
  return control.hwnd == hwnd ? &control : nullptr;
}

}  // namespace velmora::runtime::win
