// Program end: the ending mark set and every worker of both windows stopped
// before the global state is released (a file of its own, so the end
// routine does not bring the toggles' event routines along).
#include "workers/stop_workers.h"

#include "state/globals.h"
#include "state/mode_window.h"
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

// Every worker of the window stopped; true when all have ended.
bool StopAllWorkers(const ModeWindow& window) {
  const ModeWindow other = WindowOf(window.mode == Mode::Home ? Mode::Cafe : Mode::Home);
  const bool arrowPlay = IsOn(window, window.ids.arrowPlayToggle);
  const bool autoStart = IsOn(window, window.ids.autoStartToggle);
  ModeState& state = window.state;
  SwitchOff(window, window.ids.arrowPlayToggle);
  SwitchOff(window, window.ids.keyRepeatToggle);
  SwitchOff(window, window.ids.autoStartToggle);
  bool ended = StopWorker(state.arrowPlayThread);
  ended = StopWorker(state.beatKeyThread) && ended;
  for (std::atomic<int32_t>& handle : state.keyWorkers) ended = StopLibraryWorker(handle) && ended;
  ended = StopLibraryWorker(state.holdWatcherThread) && ended;
  ended = StopLibraryWorker(state.autoStartThread) && ended;
  // Pictures the other window still uses stay until it stops too.
  if (arrowPlay && !IsOn(other, other.ids.arrowPlayToggle)) DeleteArrowPictures();
  if (autoStart && !IsOn(other, other.ids.autoStartToggle)) DeleteLobbyPictures();
  return ended;
}

}  // namespace

bool EndAllWorkers() {
  // The lock may be held by this very thread (the end came from a message
  // dispatched inside a toggle action); the workers are stopped regardless.
  const ToggleLock lock;
  globals.ending.store(1);
  const bool home = StopAllWorkers(WindowOf(Mode::Home));
  const bool cafe = StopAllWorkers(WindowOf(Mode::Cafe));
  return home && cafe;
}

}  // namespace velmora
