// Program end: the ending mark set and every worker of both windows stopped
// before the global state is released (a file of its own, so the end
// routine does not bring the toggles' event routines along).
#include "workers/stop_workers.h"

#include "state/globals.h"
#include "state/mode_window.h"
#include "workers/toggle_facts.h"
#include "workers/toggle_lock.h"

namespace velmora {
namespace {

// Every worker of the window stopped; true when all have ended.
bool StopAllWorkers(const ModeWindow& window) {
  bool wasOn[sizeof kToggles / sizeof kToggles[0]];
  for (const Toggle toggle : kToggles) wasOn[static_cast<uint8_t>(toggle)] = IsOn(window, toggle);
  for (const Toggle toggle : kToggles) SetSwitch(window, toggle, false);
  bool ended = true;
  for (const Toggle toggle : kToggles) ended = StopToggleWorkers(window, toggle) && ended;
  for (const Toggle toggle : kToggles) {
    if (wasOn[static_cast<uint8_t>(toggle)]) DeletePicturesUnlessOtherWindowUses(window, toggle);
  }
  return ended;
}

}  // namespace

bool EndAllWorkers() {
  // Waits for a toggle action at work to finish, so none starts a worker
  // while they are stopped; should this thread hold the lock already, the
  // workers are stopped all the same.
  const ToggleLock lock;
  globals.ending.store(1);
  const bool home = StopAllWorkers(WindowOf(Mode::Home));
  const bool cafe = StopAllWorkers(WindowOf(Mode::Cafe));
  return home && cafe;
}

}  // namespace velmora
