#include "ui/mode_window_place.h"

#include <algorithm>

#include "contract/display_areas.h"
#include "game/window_lookup.h"
#include "game/window_placement.h"
#include "platform/win32_types.h"
#include "status/status_line.h"
#include "ui/kept_settings.h"

namespace velmora {
namespace {

// The window's handle while it is open (the runtime answers on the
// user-interface thread); 0 otherwise.
int32_t HandleOf(const ModeWindow& window) {
  return static_cast<int32_t>(rt::Core(kCoreWindowHandle, rt::WindowArg(window.ids.window, window.ids.windowUnit)));
}

// The window's outer rectangle; false when it is not open. BOOL results
// are 32 bits: on x86_64 the upper half of the word is not part of them.
bool ReadRect(int32_t handle, ScreenRect& rect) {
  win32_types::Rect read{};
  if (handle == 0 || static_cast<int32_t>(rt::Dll(kDllGetWindowRect, handle, &read)) == 0) return false;
  rect = {read.left, read.top, read.right, read.bottom};
  return true;
}

bool Minimised(const ModeWindow& window) {
  return rt::ReadProperty(window.ids.window, window.ids.windowUnit, kPropertySelected) == kWindowMinimised;
}

// The monitors as the system has them now.
void ReadDisplays(DisplayAreas& displays) {
  const int32_t count = static_cast<int32_t>(rt::Core(kCoreDisplayAreas, rt::PointerArg(&displays, kArgBlock)));
  displays.count = count < 0 ? 0 : (count > kMaxDisplayAreas ? kMaxDisplayAreas : count);
}

std::span<const DisplayArea> Areas(const DisplayAreas& displays) {
  return {displays.areas, static_cast<size_t>(displays.count)};
}

// Moves the window's top-left corner only: its size, its place among the
// windows in front and behind and the focus stay as they are.
void MoveTo(int32_t handle, int32_t left, int32_t top) {
  rt::Dll(kDllSetWindowPos, handle, 0, left, top, 0, 0,
          win32_types::kSwpNoSize | win32_types::kSwpNoZOrder | win32_types::kSwpNoActivate);
}

}  // namespace

bool IsOpen(const ModeWindow& window) { return HandleOf(window) != 0; }

void TakeHomePlace(const ModeWindow& window) {
  const int32_t handle = HandleOf(window);
  ScreenRect opened{};
  if (!ReadRect(handle, opened)) return;
  window.state.homePlace = {opened.left, opened.top};
  Point kept{};
  if (!KeptPlace(window.mode, kept)) return;
  DisplayAreas displays{};
  ReadDisplays(displays);
  // A kept place at the end of the 32-bit range stops there: on no monitor.
  auto edge = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
  const ScreenRect there{kept.x, kept.y, edge(int64_t{kept.x} + (opened.right - opened.left)),
                         edge(int64_t{kept.y} + (opened.bottom - opened.top))};
  if (!OnAWorkArea(there, Areas(displays))) return;  // a monitor since removed, or a screen made smaller
  window.state.homePlace = kept;
  if (kept.x != opened.left || kept.y != opened.top) MoveTo(handle, kept.x, kept.y);
}

void KeepInSight(const ModeWindow& window) {
  ModeState& state = window.state;
  const int32_t handle = HandleOf(window);
  ScreenRect now{};
  if (Minimised(window) || !ReadRect(handle, now)) {
    state.underGame.store(0);
    return;
  }
  DisplayAreas displays{};
  ReadDisplays(displays);
  const bool gameShown = IsWindowFound(state.gameWindow.load());
  const Point gameTopLeft = LoadLeftTop(*state.gameRect);
  const ScreenRect game{gameTopLeft.x, gameTopLeft.y, state.gameRect->right.load(), state.gameRect->bottom.load()};
  const Placement placed =
      PlaceOutsideGame({Areas(displays), gameShown, game, now, state.homePlace.x, state.homePlace.y});
  if (placed.rect.left != now.left || placed.rect.top != now.top) MoveTo(handle, placed.rect.left, placed.rect.top);
  // Covered now, with a sentence on its line that was seen until now (or,
  // at its opening, never): the taskbar button says there is one.
  const int32_t wasUnderGame = state.underGame.exchange(placed.underGame ? 1 : 0);
  if (placed.underGame && wasUnderGame == 0 && SaidFact(state.statusFacts.load()) != 0) FlashTaskbarButton(window);
}

void ModeWindowMoved(const ModeWindow& window) {
  ScreenRect now{};
  if (!ReadRect(HandleOf(window), now)) return;
  window.state.homePlace = {now.left, now.top};
  SavePlace(window.mode, window.state.homePlace);
}

}  // namespace velmora
