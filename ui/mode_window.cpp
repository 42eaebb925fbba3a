// A mode window's start-up, minimise and close. One routine serves both
// windows: the window's identifiers and state come with the ModeWindow.
#include "ui/mode_window.h"

#include "game/focus.h"
#include "game/window_lookup.h"
#include "platform/heap_text.h"
#include "platform/win32_types.h"
#include "workers/toggles.h"

namespace velmora {
namespace {

constexpr int32_t kVkF10 = 0x79;
constexpr int32_t kVkF11 = 0x7A;
constexpr int32_t kVkF3 = 0x72;

// Toggle actions for hotkeys and clicks: thread routines that ignore their
// argument and run one toggle of one window.
template <Mode M>
uint32_t VELMORA_CALLBACK ArrowPlayHotkey(void*) {
  ToggleArrowPlay(WindowOf(M));
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK KeyRepeatHotkey(void*) {
  ToggleKeyRepeat(WindowOf(M));
  return 0;
}
template <Mode M>
uint32_t VELMORA_CALLBACK AutoStartHotkey(void*) {
  ToggleAutoStart(WindowOf(M));
  return 0;
}

void RegisterToggleHotkeys(Mode mode) {
  const bool cafe = mode == Mode::Cafe;
  RegisterHotkey(cafe ? &ArrowPlayHotkey<Mode::Cafe> : &ArrowPlayHotkey<Mode::Home>, kVkF10, 0, 0, 0);
  RegisterHotkey(cafe ? &KeyRepeatHotkey<Mode::Cafe> : &KeyRepeatHotkey<Mode::Home>, kVkF11, 0, 0, 0);
  RegisterHotkey(cafe ? &AutoStartHotkey<Mode::Cafe> : &AutoStartHotkey<Mode::Home>, kVkF3, 0, 0, 0);
}

}  // namespace

void ClickArrowPlay(Mode mode) {
  RunOnOwnThread(mode == Mode::Cafe ? &ArrowPlayHotkey<Mode::Cafe> : &ArrowPlayHotkey<Mode::Home>, 0);
}
void ClickKeyRepeat(Mode mode) {
  RunOnOwnThread(mode == Mode::Cafe ? &KeyRepeatHotkey<Mode::Cafe> : &KeyRepeatHotkey<Mode::Home>, 0);
}
void ClickAutoStart(Mode mode) {
  RunOnOwnThread(mode == Mode::Cafe ? &AutoStartHotkey<Mode::Cafe> : &AutoStartHotkey<Mode::Home>, 0);
}

namespace {

char* CoreText(CoreCommand command) {
  return reinterpret_cast<char*>(static_cast<intptr_t>(rt::Core(command)));
}

// The runtime starts the system's regsvr32 on the dm.dll beside the
// executable, both by full path; without those folders nothing is started.
void StartPluginRegistration() { rt::Core(kCoreRegisterPlugin); }

// The folder the toggles write the pictures to; searches name them by file
// name alone.
void SetPictureFolder(const ModeWindow& window) {
  char* folder = CoreText(kCorePictureFolder);
  rt::Library(kLibraryAutomation, kAutomationSetPictureFolder, rt::HolderArg(window.state.automation),
              rt::TextArg(folder));
  rt::Free(folder);
}

void FindAndRaiseGame(const ModeWindow& window) {
  const int32_t game = FindProcessWindow("gameapp.exe", "", "");
  window.state.gameWindow.store(game);
  // Without the game the lookup gives -1: the rectangle keeps its last value.
  win32::Rect rect{};
  if (static_cast<int32_t>(rt::Dll(kDllGetWindowRect, game, &rect)) != 0) {
    StoreRect(*window.state.gameRect, rect.left, rect.top, rect.right, rect.bottom);
  }
  if (game != 0 && game != -1) ForceForeground(game);
}

}  // namespace

void ModeWindowCreated(const ModeWindow& window) {
  StartPluginRegistration();
  SetPictureFolder(window);
  RegisterToggleHotkeys(window.mode);
  FindAndRaiseGame(window);
}

void MinimiseModeWindow(const ModeWindow& window) {
  rt::WriteProperty(window.ids.window, window.ids.windowUnit, ids::kPropertySelected, ids::kWindowMinimised);
}

// Only the window goes: toggles that are on keep their workers running.
void CloseModeWindow(const ModeWindow& window) {
  rt::Core(kCoreDestroyWindow, rt::WindowArg(window.ids.window, window.ids.windowUnit));
}

}  // namespace velmora
