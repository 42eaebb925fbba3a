#include "dance/auto_start.h"

#include "game/automation.h"
#include "game/focus.h"
#include "game/watched_places.h"
#include "game/window_lookup.h"
#include "input/keys.h"
#include "input/user_input.h"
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

// The game is brought forward once the user has used no mouse button,
// pressed no typing key and switched to no other window for this long: they
// have left the helper alone.
constexpr uint32_t kUserAwayMs = 1000;

// Before a key, the mouse is quiet this long after a button was last seen
// in use. The key state reads "up" as soon as the release is queued, before
// the window under the click has handled it; a focus change in between takes
// the keyboard focus from the pressed button, and the button then drops the
// click.
constexpr uint32_t kMouseQuietMs = 100;

// Wine may answer a thread's key-state reads from a copy for up to 50 ms
// after a read that found the keys up, so a button pressed in between reads
// "up".
// A look that decides a focus change comes at least this long after the
// loop's previous look, so it reads the system's own state.
constexpr uint32_t kFreshLookMs = 60;

// Looks at the user's input once kFreshLookMs have passed since the loop's
// previous look (`lastLookMs`, updated). False when the toggle went off
// during the wait.
bool FreshLookWhileOn(const ModeWindow& window, uint32_t toggle, uint32_t& lastLookMs, UserInputLook& look) {
  const uint32_t since = TickCount() - lastLookMs;
  if (since < kFreshLookMs && !PreciseWaitWhileOn(static_cast<int32_t>(kFreshLookMs - since), window, toggle)) {
    return false;
  }
  LookAtUserInput(look);
  lastLookMs = look.atMs;
  return true;
}

// Waits while the user holds a mouse button and until the mouse has been
// quiet for kMouseQuietMs, judged by fresh looks. True when the toggle is
// still on afterwards.
bool MouseQuietWhileOn(const ModeWindow& window, uint32_t toggle, uint32_t& lastLookMs) {
  UserInputLook look{};
  for (;;) {
    if (!FreshLookWhileOn(window, toggle, lastLookMs, look)) return false;
    // A use is seen up to kFreshLookMs late, so the record's quiet time
    // must cover that too.
    if (!look.buttonHeld && look.mouseIdleMs >= kMouseQuietMs + kFreshLookMs) return SwitchOn(window, toggle);
  }
}

bool UserAway(const UserInputLook& look) { return !look.buttonHeld && look.idleMs >= kUserAwayMs; }

bool PromptShown(ModeState& state, const Prompt& prompt, const char* picture) {
  // Left and top of one reading of the rectangle, afresh for each search.
  const Point corner = LoadLeftTop(*state.gameRect);
  return PicturePresent(state, OffsetRect(corner.x, corner.y, prompt.area), picture);
}

}  // namespace

void AutoReadyStartLoop(const ModeWindow& window) {
  const uint32_t toggle = window.ids.autoStartToggle;
  ModeState& state = window.state;
  // The foreground as the previous pass saw it: the user moving it to
  // another window than the game counts as a use of mouse or keys.
  int32_t lastFront = ForegroundWindow();
  while (SwitchOn(window, toggle)) {
    if (state.autoStartHold.load() != 0) {
      PreciseWaitWhileOn(kHeldRecheckMs, window, toggle);
      continue;
    }
    const int32_t game = state.gameWindow.load();
    const int32_t front = ForegroundWindow();
    if (front != lastFront && front != game) RecordWindowSwitch();
    UserInputLook look{};
    LookAtUserInput(look);
    uint32_t lastLookMs = look.atMs;
    lastFront = front;
    if (UserAway(look) && IsWindowFound(game) && !IsForeground(game)) {
      if (!FreshLookWhileOn(window, toggle, lastLookMs, look)) continue;
      // A switch during the wait is the user's: the next pass records it.
      if (UserAway(look) && ForegroundWindow() == front) {
        BringGameForward(game);
        lastFront = game;
      }
    }
    for (int32_t order = 0; order < kPromptCount; ++order) {
      const char* picture = nullptr;
      const Prompt prompt = PromptOf(order, picture);
      if (!PromptShown(state, prompt, picture)) continue;
      // The prompt may go (the user closed it or clicked it) or the hold
      // watcher may step in while the mouse settles: the key goes only to
      // the prompt still shown after the wait.
      if (MouseQuietWhileOn(window, toggle, lastLookMs) && PromptShown(state, prompt, picture) &&
          state.autoStartHold.load() == 0) {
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
