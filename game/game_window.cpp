#include "game/game_window.h"

#include "game/process_name.h"
#include "game/window_lookup.h"
#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {

// GetWindowRect's BOOL is 32 bits: on x86_64 the upper half of the word is
// not part of it.
int32_t LookUpGame(ModeState& state) {
  const int32_t game = FindProcessWindow(kGameProcessName, "", "");
  state.gameWindow.store(game);
  win32_types::Rect rect{};
  if (static_cast<int32_t>(rt::Dll(kDllGetWindowRect, game, &rect)) != 0) {
    StoreRect(*state.gameRect, rect.left, rect.top, rect.right, rect.bottom);
  }
  return game;
}

}  // namespace velmora
