/*
 * Lists the monitors for window placement. ReadDisplayAreas clears the count and lets
 * EnumDisplayMonitors call AddMonitor once per monitor. AddMonitor appends each monitor's full and
 * work rectangles to the caller's fixed array, keeping the primary monitor in slot 0.
 */
#include "runtime/desktop/display_areas.h"

#include <windows.h>

#include <utility>

namespace velmora::runtime {
namespace {

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto& areas = *reinterpret_cast<DisplayAreas*>(context);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose information cannot be read is skipped; returning TRUE keeps the enumeration
  // going.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const DisplayArea area{FromRect(info.rcMonitor), FromRect(info.rcWork)};
  const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  // With room for three and monitors arriving as B, A (primary), C, the array becomes [B], then
  // [A, B], then [A, B, C].
  if (primary && areas.count > 0) {
    // The primary monitor goes first; the one it replaces goes last.
    const DisplayArea first = std::exchange(areas.areas[0], area);
    if (areas.count < kMaxDisplayAreas) areas.areas[areas.count++] = first;
  } else if (areas.count < kMaxDisplayAreas) {
    areas.areas[areas.count++] = area;
  } else if (primary) {
    areas.areas[0] = area;
  }
  return TRUE;
}

}  // namespace

int32_t ReadDisplayAreas(DisplayAreas& areas) {
  // Entries past the count keep their old contents and are not part of the answer.
  areas.count = 0;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&areas));
  return areas.count;
}

}  // namespace velmora::runtime
