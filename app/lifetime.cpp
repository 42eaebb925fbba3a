#include "app/lifetime.h"

#include "state/globals.h"
#include "state/mode_window.h"
#include "ui/ordered_actions.h"
#include "workers/stop_workers.h"

namespace velmora {
namespace {

void InitModeState(ModeState& state) {
  state.automation = static_cast<AutomationHolder*>(rt::Alloc(sizeof(AutomationHolder)));
  state.gameRect = static_cast<GameRect*>(rt::Alloc(sizeof(GameRect)));
  StoreRect(*state.gameRect, 0, 0, 0, 0);
  state.arrowKeys = NewList<int32_t>();
}

void ReleaseAutomation(AutomationHolder*& holder) {
  if (!holder) return;
  rt::Library(kLibraryAutomation, kAutomationRelease, rt::HolderArg(holder));
  rt::Free(holder);
  holder = nullptr;
}

template <class T>
void ReleaseBlock(T*& block) {
  rt::Free(block);
  block = nullptr;
}

template <class T>
void ReleaseList(List<T>*& list) {
  FreeList(list);
  list = nullptr;
}

}  // namespace

void InitGlobals() {
  globals.hotkeyTable = NewList<HotkeyRecord>();
  InitModeState(globals.home);
  InitModeState(globals.cafe);
}

}  // namespace velmora

extern "C" void StopWorkersAndReleaseGlobals() {
  using namespace velmora;
  // No worker may touch the state once it is released. A worker that did not
  // leave within the stop's bound keeps what it uses: the process is ending,
  // and leaving those blocks is safer than freeing them under it.
  const bool workersEnded = EndAllWorkers();
  // After the workers: hotkeys may fire while their stop dispatches messages.
  ReleaseActionChain();
  if (!workersEnded) {
    ReleaseList(globals.hotkeyTable);
    return;
  }
  ReleaseAutomation(globals.home.automation);
  ReleaseBlock(globals.home.gameRect);
  ReleaseList(globals.hotkeyTable);
  ReleaseList(globals.home.arrowKeys);
  ReleaseBlock(globals.cafe.gameRect);
  ReleaseAutomation(globals.cafe.automation);
  ReleaseList(globals.cafe.arrowKeys);
}
