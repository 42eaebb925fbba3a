#include "workers/toggles.h"

#include "dance/arrow_play.h"
#include "dance/auto_start.h"
#include "dance/beat_key.h"
#include "dance/hold_watcher.h"
#include "dance/key_repeat.h"
#include "state/globals.h"
#include "game/focus.h"
#include "game/window_lookup.h"
#include "platform/key_codes.h"
#include "status/game_status.h"
#include "status/status_line.h"
#include "workers/pictures.h"
#include "workers/toggle_facts.h"
#include "workers/toggle_lock.h"

namespace velmora {
namespace {

// The key-repeat workers' keys, in the order of the keyWorkers slots.
int32_t RepeatKeyOf(int32_t slot) {
  switch (slot) {
    case 0: return vk::kUp;
    case 1: return vk::kDown;
    case 2: return vk::kLeft;
    case 3: return vk::kRight;
    default: return vk::kSpace;
  }
}

int32_t ArgumentOf(const ModeWindow& window, int32_t value = 0) {
  return static_cast<int32_t>(PackThreadArgument(window.mode, value));
}

bool AutoBeatSelected(const ModeWindow& window) {
  return rt::ReadProperty(window.ids.window, window.ids.autoBeatRadio, kPropertySelected) != 0;
}

// Workers of an earlier round whose stop timed out would read the switch on
// again and run beside new ones: each slot is waited for (bounded) before
// the switch goes on, and the start is refused while one still runs.
bool SlotsFree(const ModeWindow& window, Toggle toggle) { return StopToggleWorkers(window, toggle); }

// The switch off, the toggle's workers stopped, and its pictures deleted
// unless the other window still uses them. The beat-key worker is stopped
// with arrow play whichever radio box is selected now: it runs when "自动打P"
// was selected at the start, and a worker left running could see the switch
// on again after a fast off/on and keep pressing the beat key under "手动打P".
// F11 leaves the game window in the topmost band.
void SwitchOff(const ModeWindow& window, Toggle toggle) {
  SetSwitch(window, toggle, false);
  StopToggleWorkers(window, toggle);
  DeletePicturesUnlessOtherWindowUses(window, toggle);
  ClearWhatNoLongerApplies(window);
}

// The slots are free (SlotsFree). The status line says at once when the
// pictures could not be written or the game is not there.
void ArrowPlayOn(const ModeWindow& window) {
  SetSwitch(window, Toggle::ArrowPlay, true);
  ReportPictures(window, kStatusArrowPicturesUnwritable, WriteArrowPictures());
  CheckGame(window);
  StartToggleWorker(window, Toggle::ArrowPlay, kArrowPlaySlot, &ArrowPlayThread, ArgumentOf(window));
  if (AutoBeatSelected(window)) {
    StartToggleWorker(window, Toggle::ArrowPlay, kBeatKeySlot, &BeatKeyThread, ArgumentOf(window));
  }
}

// Starts the five key-repeat workers when the F11 toggle is on, stops them
// when it is off.
void SwitchKeyWorkers(const ModeWindow& window) {
  if (!IsOn(window, Toggle::KeyRepeat)) {
    StopToggleWorkers(window, Toggle::KeyRepeat);
    return;
  }
  for (int32_t key = 0; key < kKeyWorkerCount; ++key) {
    StartToggleWorker(window, Toggle::KeyRepeat, static_cast<uint8_t>(kFirstKeyRepeatSlot + key), &KeyRepeatThread,
                      ArgumentOf(window, RepeatKeyOf(key)));
  }
}

// The slots are free (SlotsFree).
void KeyRepeatOn(const ModeWindow& window) {
  SetSwitch(window, Toggle::KeyRepeat, true);
  const int32_t game = CheckGame(window);
  if (IsWindowFound(game)) SetTopmost(game, true);
  SwitchKeyWorkers(window);
}

void AutoStartOn(const ModeWindow& window) {
  if (!SlotsFree(window, Toggle::AutoStart) || globals.ending.load() != 0) return;
  const bool written = WriteLobbyPictures();
  SetSwitch(window, Toggle::AutoStart, true);
  ReportPictures(window, kStatusLobbyPicturesUnwritable, written);
  // Found here, F3 knows the game's window and rectangle even when the game
  // started after the window opened and F10 has not looked since.
  CheckGame(window);
  StartToggleWorker(window, Toggle::AutoStart, kHoldWatcherSlot, &HoldWatcherThread, ArgumentOf(window));
  StartToggleWorker(window, Toggle::AutoStart, kAutoStartSlot, &AutoStartThread, ArgumentOf(window));
}

// A toggle acts when it holds the lock and the program is not ending: once
// the end has begun, no worker may start on state about to be released.
bool MayAct(const ToggleLock& lock) { return lock.held() && globals.ending.load() == 0; }

// F10 and F11, the two ways of playing: `toggle` goes off, or goes on after
// switching `other` off. The routine that switches it on is passed in code
// (application code keeps no table of routines).
void TogglePlay(const ModeWindow& window, Toggle toggle, Toggle other, void (*switchOn)(const ModeWindow&)) {
  const ToggleLock lock;
  if (!MayAct(lock)) return;
  if (IsOn(window, toggle)) {
    SwitchOff(window, toggle);
  } else if (SlotsFree(window, toggle) && globals.ending.load() == 0) {
    // Checked first: a refused start leaves the other as it was. The end may
    // have begun while the slots were waited for, without the lock (an
    // action it found stuck): then nothing goes on.
    if (IsOn(window, other)) SwitchOff(window, other);
    switchOn(window);
  }
}

}  // namespace

void ToggleArrowPlay(const ModeWindow& window) { TogglePlay(window, Toggle::ArrowPlay, Toggle::KeyRepeat, &ArrowPlayOn); }

void ToggleKeyRepeat(const ModeWindow& window) { TogglePlay(window, Toggle::KeyRepeat, Toggle::ArrowPlay, &KeyRepeatOn); }

void ToggleAutoStart(const ModeWindow& window) {
  const ToggleLock lock;
  if (!MayAct(lock)) return;
  if (IsOn(window, Toggle::AutoStart)) {
    SwitchOff(window, Toggle::AutoStart);
  } else {
    AutoStartOn(window);
  }
}

}  // namespace velmora
