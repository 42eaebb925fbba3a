// The visible top-level windows and the lookup of a process's window.
#pragma once

#include <cstdint>

#include "platform/list.h"
#include "state/window_entry.h"

namespace velmora {

// Replaces `list` with the visible top-level windows in enumeration order
// (top of the z-order first) and returns their count. The list is the
// caller's own, so lookups on several threads never share one.
int32_t ListVisibleWindows(List<WindowEntry>*& list);
void FreeWindowList(List<WindowEntry>*& list);

// What FindProcessWindow gives instead of a window.
inline constexpr int32_t kNoFilter = 0;   // all three texts empty: nothing was looked at
inline constexpr int32_t kNoWindow = -1;  // no window passed the filters

// A window handle, neither kNoFilter nor kNoWindow.
inline bool IsWindowFound(int32_t lookup) { return lookup != kNoFilter && lookup != kNoWindow; }

// kNoFilter when all three texts are empty (nothing is enumerated); the first
// visible top-level window of a process with that executable name (letter
// case ignored), exact class name and title containing the pattern (the title
// is wrapped in single quotes first); kNoWindow when none passes. An empty or
// null text switches its filter off. The application looks the game up by
// its process name alone (game/game_window.cpp passes no class and no title);
// the class and title filters are the general routine's, covered by
// tests/game.
int32_t FindProcessWindow(const char* processName, const char* className, const char* titlePattern);

}  // namespace velmora
