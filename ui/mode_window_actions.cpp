// A mode window's start-up, minimise and close. One routine serves both
// windows: the window's identifiers and state come with the ModeWindow.
#include "ui/mode_window_actions.h"

#include "game/focus.h"
#include "game/window_lookup.h"
#include "platform/heap_text.h"
#include "platform/key_codes.h"
#include "status/game_status.h"
#include "status/status_line.h"
#include "ui/hotkeys.h"
#include "ui/kept_settings.h"
#include "ui/mode_window_place.h"
#include "ui/ordered_actions.h"
#include "ui/status_checks.h"
#include "workers/toggles.h"

namespace velmora {
namespace {

// Toggle actions for hotkeys and clicks: thread routines that ignore their
// argument and run one toggle of one window.
template <Mode M>
uint32_t VELMORA_CALLBACK ArrowPlayAction(void*) {
  ToggleArrowPlay(WindowOf(M));
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK KeyRepeatAction(void*) {
  ToggleKeyRepeat(WindowOf(M));
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK AutoStartAction(void*) {
  ToggleAutoStart(WindowOf(M));
  return 0;
}

// A hotkey switches a toggle the user may not see: while the window lies
// under the game, a short sound says which way it went.
void SoundWhereUnseen(const ModeWindow& window, uint32_t toggle) {
  if (window.state.underGame.load() == 0 || globals.ending.load() != 0) return;
  rt::Core(kCoreToggleSound, rt::TruthArg(SwitchOn(window, toggle)));
}

template <Mode M>
uint32_t VELMORA_CALLBACK ArrowPlayHotkey(void* argument) {
  ArrowPlayAction<M>(argument);
  SoundWhereUnseen(WindowOf(M), WindowOf(M).ids.arrowPlayToggle);
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK KeyRepeatHotkey(void* argument) {
  KeyRepeatAction<M>(argument);
  SoundWhereUnseen(WindowOf(M), WindowOf(M).ids.keyRepeatToggle);
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK AutoStartHotkey(void* argument) {
  AutoStartAction<M>(argument);
  SoundWhereUnseen(WindowOf(M), WindowOf(M).ids.autoStartToggle);
  return 0;
}

void RegisterToggleHotkeys(Mode mode) {
  const bool cafe = mode == Mode::Cafe;
  RegisterHotkey(cafe ? &ArrowPlayHotkey<Mode::Cafe> : &ArrowPlayHotkey<Mode::Home>, vk::kF10, 0, 0, 0);
  RegisterHotkey(cafe ? &KeyRepeatHotkey<Mode::Cafe> : &KeyRepeatHotkey<Mode::Home>, vk::kF11, 0, 0, 0);
  RegisterHotkey(cafe ? &AutoStartHotkey<Mode::Cafe> : &AutoStartHotkey<Mode::Home>, vk::kF3, 0, 0, 0);
}

}  // namespace

void ClickArrowPlay(Mode mode) {
  RunInTurnOnOwnThread(mode == Mode::Cafe ? &ArrowPlayAction<Mode::Cafe> : &ArrowPlayAction<Mode::Home>, 0);
}
void ClickKeyRepeat(Mode mode) {
  RunInTurnOnOwnThread(mode == Mode::Cafe ? &KeyRepeatAction<Mode::Cafe> : &KeyRepeatAction<Mode::Home>, 0);
}
void ClickAutoStart(Mode mode) {
  RunInTurnOnOwnThread(mode == Mode::Cafe ? &AutoStartAction<Mode::Cafe> : &AutoStartAction<Mode::Home>, 0);
}

namespace {

// The runtime starts the system's regsvr32 on the dm.dll beside the
// executable, both by full path; without those folders nothing is started.
void StartPluginRegistration() { rt::Core(kCoreRegisterPlugin); }

// The folder the toggles write the pictures to; searches name them by file
// name alone.
void SetPictureFolder(const ModeWindow& window) {
  char* folder = rt::TextResult(rt::Core(kCorePictureFolder));
  rt::Library(kLibraryAutomation, kAutomationSetPictureFolder, rt::HolderArg(window.state.automation),
              rt::TextArg(folder));
  rt::Free(folder);
}

// Without the game the lookup gives kNoWindow: the rectangle keeps its last
// value. The window goes out from under the game before the game comes to
// the front. The status line starts empty with every opening: what stands
// in the way is said again.
void FindAndRaiseGame(const ModeWindow& window) {
  const int32_t game = CheckGame(window);
  TakeHomePlace(window);
  KeepInSight(window);
  ShowStatus(window);
  if (IsWindowFound(game)) ForceForeground(game);
}

}  // namespace

void ModeWindowCreated(const ModeWindow& window) {
  RestoreSettings(window);
  StartPluginRegistration();
  SetPictureFolder(window);
  RegisterToggleHotkeys(window.mode);
  FindAndRaiseGame(window);
  StartStatusChecks();
}

void MinimiseModeWindow(const ModeWindow& window) {
  rt::WriteProperty(window.ids.window, window.ids.windowUnit, kPropertySelected, kWindowMinimised);
}

namespace {

// The system's prompt stays open until the user answers it, and the call
// returns only then: on a thread of its own, so the windows and the hotkeys
// work meanwhile. Once the new copy runs (it waits for this one to end),
// this one ends.
uint32_t VELMORA_CALLBACK OfferElevation(void*) {
  if (rt::Core(kCoreRunAsAdministrator) != 0) rt::EndProgram();
  globals.elevationOffered.store(0);
  return 0;
}

}  // namespace

// When the line says the game runs as administrator, the click offers the
// system's prompt to start the helper so too, one prompt at a time.
// Otherwise it looks again.
void StatusLineClicked(const ModeWindow& window) {
  CheckGame(window);
  if (SaidFact(window.state.statusFacts.load()) != kStatusGameElevated) return;
  if (globals.elevationOffered.exchange(1) != 0) return;
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, &OfferElevation, 0, 0, 0);
  if (thread == 0) {
    globals.elevationOffered.store(0);
    return;
  }
  rt::Dll(kDllCloseHandle, thread);
}

// Only the window goes: toggles that are on keep their workers running.
void CloseModeWindow(const ModeWindow& window) {
  rt::Core(kCoreDestroyWindow, rt::WindowArg(window.ids.window, window.ids.windowUnit));
}

}  // namespace velmora
