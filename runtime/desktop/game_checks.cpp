/*
 * Inspects a game window for the status line. ProcessAccessOf combines the helper's own elevation
 * with that of the process owning the window, opening that process with limited query rights only.
 * ReadWindowRects reads the window rectangle twice: once in the helper's DPI awareness, and once
 * in the window's, by briefly switching the calling thread's awareness. It adds shape bits for
 * minimised, maximised and covering the monitor. The awareness functions are looked up by name, so
 * the code also runs where user32 lacks them.
 */
#include "runtime/desktop/game_checks.h"

#include <windows.h>

#include <optional>

#include "win32/handles.h"

namespace velmora::runtime {
namespace {

// Whether the process's token is elevated; nothing when it cannot be read.
std::optional<bool> Elevated(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  // Closes the token on every return below.
  const win32::OwnedHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // Any failed read gives nothing rather than a guess.
  if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return std::nullopt;
  return elevation.TokenIsElevated != 0;
}

WindowBox BoxOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Per-thread DPI awareness exists from Windows 10 1607 on; its context is a
// handle-like pointer.
using AwarenessContext = HANDLE;
using GetWindowContextFunction = AwarenessContext(WINAPI*)(HWND);
using SetThreadContextFunction = AwarenessContext(WINAPI*)(AwarenessContext);

template <class Function>
Function User32Function(const char* name) {
  // GetProcAddress gives null for a function this user32 lacks; the callers check for that.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int32_t ProcessAccessOf(intptr_t window) {
  // When the helper's own token cannot be read, the helper counts as not elevated.
  int32_t access = Elevated(GetCurrentProcess()).value_or(false) ? kAccessHelperElevated : 0;
  DWORD processId = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &processId);
  // An invalid window leaves the process id at 0.
  if (processId == 0) return access | kAccessNoProcess;
  const win32::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  const std::optional<bool> elevated = process ? Elevated(process.get()) : std::nullopt;
  // A process that cannot be opened, or whose token cannot be read, is reported as refused,
  // without the game-elevated bit.
  if (!elevated) return access | kAccessRefused;
  return access | (*elevated ? kAccessGameElevated : 0);
}

bool ReadWindowRects(intptr_t window, WindowRects& rects) {
  const auto hwnd = reinterpret_cast<HWND>(window);
  RECT seen{};
  if (!GetWindowRect(hwnd, &seen)) return false;
  // Looked up once, on first use; the language runs this initialisation only once, even across
  // threads.
  static const auto getWindowContext = User32Function<GetWindowContextFunction>("GetWindowDpiAwarenessContext");
  static const auto setThreadContext = User32Function<SetThreadContextFunction>("SetThreadDpiAwarenessContext");
  RECT own = seen;
  // Without both functions, the second rectangle stays a copy of the first.
  if (getWindowContext != nullptr && setThreadContext != nullptr) {
    const AwarenessContext windowContext = getWindowContext(hwnd);
    if (windowContext == nullptr) return false;  // closed since
    // Read in the window's awareness, and the thread's own put back at once:
    // nothing in between may run on this thread in the borrowed one.
    const AwarenessContext previous = setThreadContext(windowContext);
    const BOOL read = GetWindowRect(hwnd, &own);
    // A null previous context means the switch did not happen, so there is nothing to restore.
    if (previous != nullptr) setThreadContext(previous);
    if (!read) return false;
  }
  int32_t shape = 0;
  if (IsIconic(hwnd)) shape |= kShapeMinimised;
  if (IsZoomed(hwnd)) shape |= kShapeMaximised;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Example: a window at -8,-8,1928,1088 covers a monitor at 0,0,1920,1080, because every edge
  // reaches or passes the monitor's.
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor) &&
      seen.left <= monitor.rcMonitor.left && seen.top <= monitor.rcMonitor.top &&
      seen.right >= monitor.rcMonitor.right && seen.bottom >= monitor.rcMonitor.bottom) {
    shape |= kShapeCoversMonitor;
  }
  // rects is written only here, so on a false return it keeps its old contents.
  rects = {BoxOf(seen), BoxOf(own), shape};
  return true;
}

}  // namespace velmora::runtime
