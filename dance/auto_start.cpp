#include "dance/auto_start.h"

#include "dance/automation.h"
#include "game/focus.h"
#include "game/watched_places.h"
#include "input/keys.h"
#include "input/wait.h"
#include "platform/key_codes.h"

namespace velmora {
namespace {

// While held the loop only re-reads its switch and the flag; a short pause
// between the reads keeps it from spinning a processor for the hold's
// second or more.
constexpr int32_t kHeldRecheckMs = 10;

// A prompt, in the order searched: its picture, where it stands relative to
// the game window's top-left corner, the key that answers it and the pause
// after the key.
struct Prompt {
  place::Area area;
  int32_t key;
  int32_t pauseMs;
};

Prompt PromptOf(int32_t order, const char*& picture) {
  switch (order) {
    case 0: picture = "8.bmp"; return {place::kCloseMarkArea, vk::kReturn, 2000};
    case 1: picture = "6.bmp"; return {place::kReadyPromptArea, vk::kF5, 1000};
    default: picture = "5.bmp"; return {place::kStartPromptArea, vk::kF5, 0};
  }
}
constexpr int32_t kPromptCount = 3;

// After the user last used a mouse button, this many quiet looks (one every
// kHeldRecheckMs) pass before the key's focus change. The key state reads
// "up" as soon as the release is queued, before the window under the click
// has handled it; a focus change in between takes the keyboard focus from
// the pressed button, and the button then drops the click.
constexpr int32_t kQuietLooksAfterMouse = 10;

// Waits while the user holds a mouse button, and for the quiet looks after
// its last use, so the key's focus change does not cut a click in two.
// `usedAtPassStart` is the look the pass began with. True when the toggle is
// still on afterwards.
bool MouseQuietWhileOn(const ModeWindow& window, uint32_t toggle, bool usedAtPassStart) {
  if (!MouseButtonUsed() && !usedAtPassStart) return SwitchOn(window, toggle);
  for (int32_t quietLooks = 0; quietLooks < kQuietLooksAfterMouse;) {
    if (!PreciseWaitWhileOn(kHeldRecheckMs, window, toggle)) return false;
    quietLooks = MouseButtonUsed() ? 0 : quietLooks + 1;
  }
  return SwitchOn(window, toggle);
}

}  // namespace

void AutoReadyStartLoop(const ModeWindow& window) {
  const uint32_t toggle = window.ids.autoStartToggle;
  ModeState& state = window.state;
  while (SwitchOn(window, toggle)) {
    if (state.autoStartHold.load() != 0) {
      PreciseWaitWhileOn(kHeldRecheckMs, window, toggle);
      continue;
    }
    const bool mouseUsed = MouseButtonUsed();
    if (!mouseUsed) KeepGameInFront(state.gameWindow.load());
    for (int32_t order = 0; order < kPromptCount; ++order) {
      const char* picture = nullptr;
      const Prompt prompt = PromptOf(order, picture);
      // Left and top of one reading of the rectangle, afresh for each search.
      const Point corner = LoadLeftTop(*state.gameRect);
      if (!PicturePresent(state, OffsetRect(corner.x, corner.y, prompt.area), picture)) {
        continue;
      }
      if (MouseQuietWhileOn(window, toggle, mouseUsed)) {
        BringGameForward(state.gameWindow.load());
        SendKey(prompt.key);
        PreciseWaitWhileOn(prompt.pauseMs, window, toggle);
      }
      break;
    }
  }
}

uint32_t VELMORA_CALLBACK AutoStartThread(void* argument) {
  AutoReadyStartLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
