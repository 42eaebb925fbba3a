#include "game/game_window.h"

#include "game/process_name.h"
#include "game/window_lookup.h"
#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {

namespace {

// BOOL and DWORD results are 32 bits: on x86_64 the upper half of the word
// is not part of them.
bool Succeeded(intptr_t result) { return static_cast<int32_t>(result) != 0; }

// A window's thread id is 0 once it is destroyed (its process ended with
// it), and a window of a game started again is a new window.
bool StillShown(int32_t game) {
  return IsWindowFound(game) && Succeeded(rt::Dll(kDllGetWindowThreadProcessId, game, 0)) &&
         Succeeded(rt::Dll(kDllIsWindowVisible, game));
}

int32_t KeepGame(ModeState& state, int32_t game) {
  state.gameWindow.store(game);
  win32_types::Rect rect{};
  if (Succeeded(rt::Dll(kDllGetWindowRect, game, &rect))) {
    StoreRect(*state.gameRect, rect.left, rect.top, rect.right, rect.bottom);
  }
  return game;
}

}  // namespace

int32_t LookUpGame(ModeState& state) { return KeepGame(state, FindProcessWindow(kGameProcessName, "", "")); }

int32_t KeptOrLookedUpGame(ModeState& state) {
  const int32_t known = state.gameWindow.load();
  if (StillShown(known)) return KeepGame(state, known);
  return LookUpGame(state);
}

bool GameStillShown(const ModeState& state) { return StillShown(state.gameWindow.load()); }

}  // namespace velmora
