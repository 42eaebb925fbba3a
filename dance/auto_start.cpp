#include "dance/auto_start.h"

#include "game/automation.h"
#include "game/focus.h"
#include "game/watched_places.h"
#include "game/window_lookup.h"
#include "input/keys.h"
#include "input/user_input.h"
#include "input/precise_wait.h"
#include "platform/key_codes.h"

namespace velmora {
namespace {

// While held the loop only re-reads its switch and the flag; a short pause
// between the reads keeps it from spinning a processor for the hold's
// second or more.
constexpr int32_t kHeldRecheckMs = 10;

// A pass that found no prompt pauses this long before the next: a prompt
// stays up for seconds, and a loop without a pause would search the screen
// hundreds of times a second.
constexpr int32_t kNothingFoundPauseMs = 50;

// A prompt, in the order searched: its picture, where it stands relative to
// the game window's top-left corner, the key that answers it and the pause
// after the key.
struct Prompt {
  place::Area area;
  int32_t key;
  int32_t pauseMs;
};

// A switch, not a table of prompts: the picture names are texts, and a table
// would keep their addresses in constant data, which application code may not
// (the builder refuses it; docs/architecture.md, "Rules for application code").
Prompt PromptOf(int32_t order, const char*& picture) {
  switch (order) {
    case 0: picture = "8.bmp"; return {place::kCloseMarkArea, vk::kReturn, 2000};
    case 1: picture = "6.bmp"; return {place::kReadyPromptArea, vk::kF5, 1000};
    default: picture = "5.bmp"; return {place::kStartPromptArea, vk::kF5, 0};
  }
}
constexpr int32_t kPromptCount = 3;

// The game is brought forward once the user has used no mouse button,
// pressed no key and switched to no other window for this long: they have
// left the helper alone.
constexpr uint32_t kUserAwayMs = 1000;

// Before a key, the mouse is quiet this long after a button's release. The
// release reaches the window under the click after the input hooks see it;
// a focus change in between takes the keyboard focus from the pressed
// button, and the button then drops the click.
constexpr uint32_t kMouseQuietMs = 100;

// While a button is held the quiet wait looks again this often.
constexpr int32_t kButtonHeldRecheckMs = 10;

bool UserAway(const UserInputLook& look) { return !look.buttonHeld && look.idleMs >= kUserAwayMs; }

// Waits until no button is held and none has been pressed or released for
// kMouseQuietMs, counted from the release; `quiet` gets the look that found
// it so. False when the toggle went off during the wait.
bool WaitForQuietMouse(const ModeWindow& window, uint32_t toggle, UserInputLook& quiet) {
  for (;;) {
    LookAtUserInput(quiet);
    if (!quiet.buttonHeld && quiet.mouseIdleMs >= kMouseQuietMs) return true;
    const uint32_t waitMs = quiet.buttonHeld ? kButtonHeldRecheckMs : kMouseQuietMs - quiet.mouseIdleMs;
    if (!PreciseWaitWhileOn(static_cast<int32_t>(waitMs), window, toggle)) return false;
  }
}

// No button held now and none pressed or released since `quiet`.
bool MouseUntouchedSince(const UserInputLook& quiet) {
  UserInputLook now{};
  LookAtUserInput(now);
  return !now.buttonHeld && now.buttonEvents == quiet.buttonEvents;
}

bool PromptShown(ModeState& state, const Prompt& prompt, const char* picture) {
  // Left and top of one reading of the rectangle, afresh for each search.
  const Point corner = LoadLeftTop(*state.gameRect);
  return PicturePresent(state, OffsetRect(corner.x, corner.y, prompt.area), picture);
}

// Answers the first prompt shown, in table order. The key goes only to a
// prompt still shown once the mouse has settled, and only when nothing has
// touched the mouse since it settled, checked right before the focus change
// and the key; otherwise the loop waits for quiet and searches again. The
// game is then in front (`front`). False when no prompt was shown.
bool AnswerFirstPrompt(const ModeWindow& window, uint32_t toggle, int32_t& front) {
  ModeState& state = window.state;
  for (int32_t order = 0; order < kPromptCount; ++order) {
    const char* picture = nullptr;
    const Prompt prompt = PromptOf(order, picture);
    if (!PromptShown(state, prompt, picture)) continue;
    for (;;) {
      UserInputLook quiet{};
      if (!WaitForQuietMouse(window, toggle, quiet)) return true;
      // The prompt may go (the user closed or clicked it) or the hold
      // watcher may step in while the mouse settles.
      if (!PromptShown(state, prompt, picture) || state.autoStartHold.load() != 0) return true;
      if (MouseUntouchedSince(quiet)) break;
    }
    const int32_t game = state.gameWindow.load();
    BringGameForward(game);
    front = game;
    SendKey(prompt.key);
    PreciseWaitWhileOn(prompt.pauseMs, window, toggle);
    return true;
  }
  return false;
}

}  // namespace

void AutoReadyStartLoop(const ModeWindow& window) {
  const uint32_t toggle = window.ids.autoStartToggle;
  ModeState& state = window.state;
  // The foreground as the loop left it: the user moving it to another window
  // than the game counts as a use of mouse or keys.
  int32_t lastFront = ForegroundWindow();
  while (SwitchOn(window, toggle)) {
    if (state.autoStartHold.load() != 0) {
      PreciseWaitWhileOn(kHeldRecheckMs, window, toggle);
      continue;
    }
    const int32_t game = state.gameWindow.load();
    const int32_t front = ForegroundWindow();
    if (front != lastFront && front != game) RecordWindowSwitch();
    lastFront = front;
    UserInputLook look{};
    LookAtUserInput(look);
    // The look just taken is the last check before the focus change; a
    // switch since the foreground was read is the user's, and the next pass
    // records it. With the game in front, as while it waits for a prompt,
    // the pass asks the system for the foreground once.
    if (UserAway(look) && IsWindowFound(game) && front != game && ForegroundWindow() == front) {
      BringGameForward(game);
      lastFront = game;
    }
    if (!AnswerFirstPrompt(window, toggle, lastFront)) PreciseWaitWhileOn(kNothingFoundPauseMs, window, toggle);
  }
}

uint32_t VELMORA_CALLBACK AutoStartThread(void* argument) {
  AutoReadyStartLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
