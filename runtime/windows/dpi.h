// The DPI a window is shown at, and a unit's rectangle at that DPI.
#pragma once

#include <windows.h>

#include "app_image/form_segment.h"

namespace velmora::runtime::win {

// The DPI of the monitor the window is on (the process is per-monitor DPI
// aware); the screen's DPI on systems that do not tell it per window.
UINT DpiOfWindow(HWND hwnd);

// The unit's described rectangle (for 96 DPI) scaled to `dpi`: left and top
// relative to its parent, then width and height.
struct ScaledRect {
  int left, top, width, height;
};
ScaledRect ScaledRectOf(const form::Unit& unit, UINT dpi);

}  // namespace velmora::runtime::win
