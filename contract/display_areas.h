// The monitors as the runtime reads them for the application (core command
// kCoreDisplayAreas): each one's rectangle and its work area (the monitor
// less the taskbar and other bars docked on it), in screen coordinates and
// physical pixels, the primary monitor first.
#pragma once

#include <cstdint>

namespace velmora {

struct ScreenRect {
  int32_t left, top, right, bottom;
};

struct DisplayArea {
  ScreenRect monitor;
  ScreenRect work;
};

// More monitors than this are left out (the primary one never is).
inline constexpr int32_t kMaxDisplayAreas = 16;

struct DisplayAreas {
  int32_t count;
  DisplayArea areas[kMaxDisplayAreas];
};

}  // namespace velmora
