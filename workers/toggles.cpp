#include "workers/toggles.h"

#include "dance/arrow_play.h"
#include "dance/auto_start.h"
#include "dance/beat_key.h"
#include "dance/hold_watcher.h"
#include "state/globals.h"
#include "game/focus.h"
#include "game/window_lookup.h"
#include "input/keys.h"
#include "platform/key_codes.h"
#include "status/game_status.h"
#include "status/status_line.h"
#include "workers/pictures.h"
#include "workers/toggle_lock.h"
#include "workers/worker_threads.h"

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

uint32_t VELMORA_CALLBACK KeyRepeatThread(void* argument) {
  KeyRepeatLoop(WindowOf(ModeOfArgument(argument)), ValueOfArgument(argument));
  return 0;
}

int32_t ArgumentOf(const ModeWindow& window, int32_t value = 0) {
  return static_cast<int32_t>(PackThreadArgument(window.mode, value));
}

bool ArrowPlayIsOn(const ModeWindow& window) { return SwitchOn(window, window.ids.arrowPlayToggle); }
bool KeyRepeatIsOn(const ModeWindow& window) { return SwitchOn(window, window.ids.keyRepeatToggle); }
bool AutoStartIsOn(const ModeWindow& window) { return SwitchOn(window, window.ids.autoStartToggle); }

void SetSwitch(const ModeWindow& window, uint32_t toggle, bool on) {
  rt::WriteProperty(window.ids.window, toggle, kPropertyOnOff, on ? 1 : 0);
}

ModeWindow OtherWindow(const ModeWindow& window) {
  return WindowOf(window.mode == Mode::Home ? Mode::Cafe : Mode::Home);
}

bool AutoBeatSelected(const ModeWindow& window) {
  return rt::ReadProperty(window.ids.window, window.ids.autoBeatRadio, kPropertySelected) != 0;
}

// Workers of an earlier round whose stop timed out would read the switch on
// again and run beside new ones: each slot is waited for (bounded) before
// the switch goes on, and the start is refused while one still runs.
bool SlotsFree(std::atomic<int32_t>* const* slots, int32_t count, bool library) {
  bool free = true;
  for (int32_t i = 0; i < count; ++i) free = (library ? StopLibraryWorker(*slots[i]) : StopWorker(*slots[i])) && free;
  return free;
}

bool ArrowPlaySlotsFree(const ModeWindow& window) {
  std::atomic<int32_t>* const slots[] = {&window.state.arrowPlayThread, &window.state.beatKeyThread};
  return SlotsFree(slots, 2, false);
}

// The slots are free (ArrowPlaySlotsFree). The status line says at once
// when the pictures could not be written or the game is not there.
void ArrowPlayOn(const ModeWindow& window) {
  ModeState& state = window.state;
  SetSwitch(window, window.ids.arrowPlayToggle, true);
  ReportPictures(window, kStatusArrowPicturesUnwritable, WriteArrowPictures());
  CheckGame(window);
  StartWorker(&ArrowPlayThread, ArgumentOf(window), state.arrowPlayThread);
  if (AutoBeatSelected(window)) StartWorker(&BeatKeyThread, ArgumentOf(window), state.beatKeyThread);
}

// The beat-key worker is stopped whichever radio box is selected now: it
// runs when "自动打P" was selected at the start, and a worker left running
// could see the switch on again after a fast off/on and keep pressing the
// beat key under "手动打P".
void ArrowPlayOff(const ModeWindow& window) {
  ModeState& state = window.state;
  SetSwitch(window, window.ids.arrowPlayToggle, false);
  StopWorker(state.arrowPlayThread);
  StopWorker(state.beatKeyThread);
  // Both windows use the same files: the other window may still be playing.
  if (!ArrowPlayIsOn(OtherWindow(window))) DeleteArrowPictures();
  ClearWhatNoLongerApplies(window);
}

bool KeyRepeatSlotsFree(const ModeWindow& window) {
  std::atomic<int32_t>* slots[kKeyWorkerCount];
  for (int32_t i = 0; i < kKeyWorkerCount; ++i) slots[i] = &window.state.keyWorkers[i];
  return SlotsFree(slots, kKeyWorkerCount, true);
}

// The slots are free (KeyRepeatSlotsFree).
void KeyRepeatOn(const ModeWindow& window) {
  SetSwitch(window, window.ids.keyRepeatToggle, true);
  const int32_t game = CheckGame(window);
  if (IsWindowFound(game)) SetTopmost(game, true);
  SwitchKeyWorkers(window);
}

// The game window stays in the topmost band.
void KeyRepeatOff(const ModeWindow& window) {
  SetSwitch(window, window.ids.keyRepeatToggle, false);
  SwitchKeyWorkers(window);
  ClearWhatNoLongerApplies(window);
}

void AutoStartOn(const ModeWindow& window) {
  ModeState& state = window.state;
  std::atomic<int32_t>* const slots[] = {&state.holdWatcherThread, &state.autoStartThread};
  if (!SlotsFree(slots, 2, true)) return;
  const bool written = WriteLobbyPictures();
  SetSwitch(window, window.ids.autoStartToggle, true);
  ReportPictures(window, kStatusLobbyPicturesUnwritable, written);
  // Found here, F3 knows the game's window and rectangle even when the game
  // started after the window opened and F10 has not looked since.
  CheckGame(window);
  StartLibraryWorker(&HoldWatcherThread, ArgumentOf(window), state.holdWatcherThread);
  StartLibraryWorker(&AutoStartThread, ArgumentOf(window), state.autoStartThread);
}

void AutoStartOff(const ModeWindow& window) {
  ModeState& state = window.state;
  SetSwitch(window, window.ids.autoStartToggle, false);
  StopLibraryWorker(state.holdWatcherThread);
  StopLibraryWorker(state.autoStartThread);
  if (!AutoStartIsOn(OtherWindow(window))) DeleteLobbyPictures();
  ClearWhatNoLongerApplies(window);
}

// A toggle acts when it holds the lock and the program is not ending: once
// the end has begun, no worker may start on state about to be released.
bool MayAct(const ToggleLock& lock) { return lock.held() && globals.ending.load() == 0; }

}  // namespace

void ToggleArrowPlay(const ModeWindow& window) {
  const ToggleLock lock;
  if (!MayAct(lock)) return;
  if (ArrowPlayIsOn(window)) {
    ArrowPlayOff(window);
  } else if (ArrowPlaySlotsFree(window)) {
    // Checked first: a refused start leaves F11 as it was.
    if (KeyRepeatIsOn(window)) KeyRepeatOff(window);
    ArrowPlayOn(window);
  }
}

void ToggleKeyRepeat(const ModeWindow& window) {
  const ToggleLock lock;
  if (!MayAct(lock)) return;
  if (KeyRepeatIsOn(window)) {
    KeyRepeatOff(window);
  } else if (KeyRepeatSlotsFree(window)) {
    // Checked first: a refused start leaves F10 as it was.
    if (ArrowPlayIsOn(window)) ArrowPlayOff(window);
    KeyRepeatOn(window);
  }
}

void SwitchKeyWorkers(const ModeWindow& window) {
  const bool on = KeyRepeatIsOn(window);
  for (int32_t slot = 0; slot < kKeyWorkerCount; ++slot) {
    std::atomic<int32_t>& handle = window.state.keyWorkers[slot];
    if (on) {
      StartLibraryWorker(&KeyRepeatThread, ArgumentOf(window, RepeatKeyOf(slot)), handle);
    } else {
      StopLibraryWorker(handle);
    }
  }
}

void ToggleAutoStart(const ModeWindow& window) {
  const ToggleLock lock;
  if (!MayAct(lock)) return;
  if (AutoStartIsOn(window)) {
    AutoStartOff(window);
  } else {
    AutoStartOn(window);
  }
}

}  // namespace velmora
