#include "dance/arrow_play.h"

#include <algorithm>

#include "dance/arrow_keys.h"
#include "dance/automation.h"
#include "game/process_name.h"
#include "game/text_match.h"
#include "game/window_lookup.h"
#include "input/wait.h"
#include "platform/key_codes.h"
#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

// The list order makes a picture's position + 37 its arrow's virtual key:
// left, up, right, down.
constexpr char kArrowPictures[] = "3.bmp|1.bmp|4.bmp|2.bmp";
constexpr int32_t kLookSpacingMs = 80;
constexpr int32_t kKeySpacingMs = 50;
constexpr int kLooks = 3;

bool StillOn(const ModeWindow& window) { return SwitchOn(window, window.ids.arrowPlayToggle); }
bool WaitWhileOn(const ModeWindow& window, int32_t ms) {
  return PreciseWaitWhileOn(ms, window, window.ids.arrowPlayToggle);
}

// Looks the game window up again and reads its rectangle; a failed read (no
// game) leaves the last rectangle seen.
void RefreshGameWindow(ModeState& state) {
  const int32_t game = FindProcessWindow(kGameProcessName, "", "");
  state.gameWindow.store(game);
  win32::Rect rect{};
  if (rt::Dll(kDllGetWindowRect, game, &rect) != 0) StoreRect(*state.gameRect, rect.left, rect.top, rect.right, rect.bottom);
}

// One look at the 450 x 50 strip at (200, 510) of the game window.
void Look(const ModeState& state, char*& result) {
  const Point corner = LoadLeftTop(*state.gameRect);
  rt::Free(result);
  result = FindPictures(state, OffsetRect(corner.x, corner.y, 200, 510, 650, 560), kArrowPictures);
}

// Looks three times, 80 ms apart, until the three results agree. False when
// the toggle turned off first.
bool ConfirmRow(const ModeWindow& window, char* (&results)[kLooks]) {
  while (StillOn(window)) {
    Look(window.state, results[0]);
    if (!WaitWhileOn(window, kLookSpacingMs)) return false;
    Look(window.state, results[1]);
    if (!WaitWhileOn(window, kLookSpacingMs)) return false;
    Look(window.state, results[2]);
    if (TextsEqual(results[0], results[1]) && TextsEqual(results[1], results[2])) return true;
  }
  return false;
}

// Presses the row's arrows left to right, 50 ms apart. False when the toggle
// turned off before the row was done.
bool PlayRow(const ModeWindow& window, const char* row) {
  List<int32_t>& keys = *window.state.arrowKeys;
  CollectArrowKeys(row, keys);
  std::sort(keys.items, keys.items + keys.count);
  for (int32_t i = 0; i < keys.count; ++i) {
    if (!StillOn(window)) return false;
    PressKey(window.state, vk::kLeft + PositionOfKey(keys.items[i]));
    if (!WaitWhileOn(window, kKeySpacingMs)) return false;
  }
  return true;
}

}  // namespace

void ArrowPlayLoop(const ModeWindow& window) {
  char* results[kLooks] = {};
  while (StillOn(window)) {
    RefreshGameWindow(window.state);
    if (!ConfirmRow(window, results) || !PlayRow(window, results[2])) break;
  }
  for (char* result : results) rt::Free(result);
  Clear(*window.state.arrowKeys);
}

uint32_t VELMORA_CALLBACK ArrowPlayThread(void* argument) {
  ArrowPlayLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
