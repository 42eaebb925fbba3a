#include "dance/auto_start.h"

#include "dance/auto_start_timing.h"
#include "game/automation.h"
#include "game/focus.h"
#include "game/watched_places.h"
#include "game/window_lookup.h"
#include "input/keys.h"
#include "input/user_input.h"
#include "timing/precise_wait.h"
#include "platform/key_codes.h"

namespace velmora {
namespace {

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
    case 0: picture = "8.bmp"; return {place::kCloseMarkArea, vk::kReturn, kAfterCloseMarkMs};
    case 1: picture = "6.bmp"; return {place::kReadyPromptArea, vk::kF5, kAfterReadyMs};
    default: picture = "5.bmp"; return {place::kStartPromptArea, vk::kF5, kAfterStartMs};
  }
}
constexpr int32_t kPromptCount = 3;

bool UserAway(const UserInputLook& look) { return !look.buttonHeld && look.idleMs >= kUserAwayMs; }

// Quiet enough for a prompt's key: no button held and none pressed or
// released for kMouseQuietMs; and, unless the game is in front already (the
// key then needs no focus change), no key or pointer used for
// kTypingQuietMs. `waitMs` gets how long to wait before looking again.
bool QuietForKey(const UserInputLook& look, int32_t game, uint32_t& waitMs) {
  if (look.buttonHeld) {
    waitMs = kButtonHeldRecheckMs;
    return false;
  }
  waitMs = look.mouseIdleMs < kMouseQuietMs ? kMouseQuietMs - look.mouseIdleMs : 0;
  if (look.typingIdleMs < kTypingQuietMs && ForegroundWindow() != game) {
    const uint32_t typingWaitMs = kTypingQuietMs - look.typingIdleMs;
    if (typingWaitMs > waitMs) waitMs = typingWaitMs;
  }
  return waitMs == 0;
}

// Waits until the user's input is quiet enough for a prompt's key, counted
// from the last event; `quiet` gets the look that found it so. False when
// the toggle went off during the wait.
bool WaitForQuiet(const ModeWindow& window, uint32_t toggle, int32_t game, UserInputLook& quiet) {
  for (;;) {
    LookAtUserInput(quiet);
    uint32_t waitMs = 0;
    if (QuietForKey(quiet, game, waitMs)) return true;
    if (!PreciseWaitWhileOn(static_cast<int32_t>(waitMs), window, toggle)) return false;
  }
}

// Nothing used since `quiet`: no button held now and none pressed or
// released; and no key or pointer used, unless the game is in front already.
bool UntouchedSince(const UserInputLook& quiet, int32_t game) {
  UserInputLook now{};
  LookAtUserInput(now);
  if (now.buttonHeld || now.buttonEvents != quiet.buttonEvents) return false;
  return now.typingEvents == quiet.typingEvents || ForegroundWindow() == game;
}

bool PromptShown(ModeState& state, const Prompt& prompt, const char* picture) {
  // Left and top of one reading of the rectangle, afresh for each search.
  const Point corner = LoadLeftTop(*state.gameRect);
  return PicturePresent(state, OffsetRect(corner.x, corner.y, prompt.area), picture);
}

// Answers the first prompt shown, in table order. The key goes only to a
// prompt still shown once the user's input has settled, and only when
// nothing has been used since it settled, checked right before the focus
// change and the key; otherwise the loop waits for quiet and searches again.
// The game is then in front (`front`). False when no prompt was shown.
bool AnswerFirstPrompt(const ModeWindow& window, uint32_t toggle, int32_t& front) {
  ModeState& state = window.state;
  for (int32_t order = 0; order < kPromptCount; ++order) {
    const char* picture = nullptr;
    const Prompt prompt = PromptOf(order, picture);
    if (!PromptShown(state, prompt, picture)) continue;
    for (;;) {
      UserInputLook quiet{};
      if (!WaitForQuiet(window, toggle, state.gameWindow.load(), quiet)) return true;
      // The prompt may go (the user closed or clicked it) or the hold
      // watcher may step in while the input settles.
      if (!PromptShown(state, prompt, picture) || state.autoStartHold.load() != 0) return true;
      if (UntouchedSince(quiet, state.gameWindow.load())) break;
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
  // The record follows the user's input only while a loop reads it.
  WatchUserInput(true);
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
  WatchUserInput(false);
}

uint32_t VELMORA_CALLBACK AutoStartThread(void* argument) {
  AutoReadyStartLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
