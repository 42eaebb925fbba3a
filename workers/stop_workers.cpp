// Program end: every worker of a window stopped before the global state is
// released (a file of its own, so the end routine does not bring the
// toggles' event routines along).
#include "workers/stop_workers.h"

#include "workers/pictures.h"
#include "workers/toggle_lock.h"
#include "workers/toggles.h"
#include "workers/worker_threads.h"

namespace velmora {
namespace {

bool IsOn(const ModeWindow& window, uint32_t toggle) { return SwitchOn(window, toggle); }

void SwitchOff(const ModeWindow& window, uint32_t toggle) {
  rt::WriteProperty(window.ids.window, toggle, kPropertyOnOff, 0);
}

}  // namespace

void StopAllWorkers(const ModeWindow& window) {
  // The lock may be held by this very thread (the end came from a message
  // dispatched inside a toggle action); the workers are stopped regardless.
  const ToggleLock lock;
  const ModeWindow other = WindowOf(window.mode == Mode::Home ? Mode::Cafe : Mode::Home);
  const bool arrowPlay = IsOn(window, window.ids.arrowPlayToggle);
  const bool autoStart = IsOn(window, window.ids.autoStartToggle);
  ModeState& state = window.state;
  SwitchOff(window, window.ids.arrowPlayToggle);
  SwitchOff(window, window.ids.keyRepeatToggle);
  SwitchOff(window, window.ids.autoStartToggle);
  StopWorker(state.arrowPlayThread);
  StopWorker(state.beatKeyThread);
  for (std::atomic<int32_t>& handle : state.keyWorkers) StopLibraryWorker(handle);
  StopLibraryWorker(state.holdWatcherThread);
  StopLibraryWorker(state.autoStartThread);
  // Pictures the other window still uses stay until it stops too.
  if (arrowPlay && !IsOn(other, other.ids.arrowPlayToggle)) DeleteArrowPictures();
  if (autoStart && !IsOn(other, other.ids.autoStartToggle)) DeleteLobbyPictures();
  state.modeFlag.store(0);
}

}  // namespace velmora
