#include "ui/mode_window_place.h"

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

}  // namespace

bool IsOpen(const ModeWindow& window) { return HandleOf(window) != 0; }

void TakeHomePlace(const ModeWindow& window) {
  Point kept{};
  if (KeptPlace(window.mode, kept)) {
    window.state.homePlace = kept;
    return;
  }
  ScreenRect opened{};
  if (ReadRect(HandleOf(window), opened)) window.state.homePlace = {opened.left, opened.top};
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
  const int32_t count = static_cast<int32_t>(rt::Core(kCoreDisplayAreas, rt::PointerArg(&displays, kArgBlock)));
  displays.count = count < 0 ? 0 : (count > kMaxDisplayAreas ? kMaxDisplayAreas : count);

  const bool gameShown = IsWindowFound(state.gameWindow.load());
  const Point gameTopLeft = LoadLeftTop(*state.gameRect);
  const ScreenRect game{gameTopLeft.x, gameTopLeft.y, state.gameRect->right.load(), state.gameRect->bottom.load()};
  const Placement placed = PlaceOutsideGame({{displays.areas, static_cast<size_t>(displays.count)},
                                             gameShown, game, now, state.homePlace.x, state.homePlace.y});
  if (placed.rect.left != now.left || placed.rect.top != now.top) {
    rt::Dll(kDllSetWindowPos, handle, 0, placed.rect.left, placed.rect.top, 0, 0,
            win32_types::kSwpNoSize | win32_types::kSwpNoZOrder | win32_types::kSwpNoActivate);
  }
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
