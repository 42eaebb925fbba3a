/*
 * Finds the DPI a window is shown at, asking the window first and falling back to the screen, and
 * scales a unit's 96-DPI rectangle through ScaleToDpi.
 */
#include "runtime/windows/dpi.h"

#include "runtime/windows/dpi_scale.h"
#include "runtime/windows/handles.h"

namespace velmora::runtime::win {

UINT DpiOfWindow(HWND hwnd) {
  // GetDpiForWindow exists from Windows 10 1607 on.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Looked up by name once per process, so the same binary also runs where user32 has no such
  // function.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(hwnd); dpi != 0) return dpi;
  }
  WindowDc screen(nullptr);
  const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  // Ends at 96 when neither the window nor the screen gives a DPI.
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

ScaledRect ScaledRectOf(const form::Unit& unit, UINT dpi) {
  return {ScaleToDpi(unit.left, dpi), ScaleToDpi(unit.top, dpi), ScaleToDpi(unit.width, dpi),
          ScaleToDpi(unit.height, dpi)};
}

}  // namespace velmora::runtime::win
