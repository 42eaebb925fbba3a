// The visible top-level windows and the lookup of a process's window.
#pragma once

#include <cstdint>

#include "state/globals.h"

namespace velmora {

// Replaces `list` with the visible top-level windows in enumeration order
// (top of the z-order first) and returns their count. The list is the
// caller's own, so lookups on several threads never share one.
int32_t ListVisibleWindows(List<WindowEntry>*& list);
void FreeWindowList(List<WindowEntry>*& list);

// 0 when all three texts are empty (nothing is enumerated); the first visible
// top-level window of a process with that executable name (letter case
// ignored), exact class name and title containing the pattern (the title is
// wrapped in single quotes first); -1 when none passes. An empty or null
// text switches its filter off.
int32_t FindProcessWindow(const char* processName, const char* className, const char* titlePattern);

}  // namespace velmora
