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

constexpr int kToggleCount = sizeof kToggles / sizeof kToggles[0];

int32_t Now() { return static_cast<int32_t>(rt::Core(kCoreTickCount)); }

// Both windows' switches are off: one deletion per picture set that was in
// use. Nothing is left in the folder when the program has ended.
void DeletePicturesOfToggles(const bool (&wasOn)[2][kToggleCount]) {
  for (const Toggle toggle : kToggles) {
    const uint8_t t = static_cast<uint8_t>(toggle);
    if (wasOn[0][t] || wasOn[1][t]) DeletePicturesUnlessOtherWindowUses(WindowOf(Mode::Home), toggle);
  }
}

}  // namespace

bool EndAllWorkers() {
  // Waits, bounded, for a toggle action at work to finish, so none starts a
  // worker while they are stopped; should this thread hold the lock already,
  // the workers are stopped all the same. Held by another thread past the bound, that action is stuck: the end
  // goes on without touching the workers' slots, which that action may be
  // changing, and the state stays unreleased (the process ends anyway).
  const ToggleLock lock(kEndLockWaitMs);
  globals.ending.store(1);
  // Every switch off before the first wait, so all workers leave together.
  bool wasOn[2][kToggleCount];
  for (const Mode mode : {Mode::Home, Mode::Cafe}) {
    const ModeWindow window = WindowOf(mode);
    for (const Toggle toggle : kToggles) {
      wasOn[static_cast<int>(mode)][static_cast<uint8_t>(toggle)] = IsOn(window, toggle);
      SetSwitch(window, toggle, false);
    }
  }
  if (!lock.heldByThisThread()) {
    DeletePicturesOfToggles(wasOn);
    return false;
  }
  const auto start = static_cast<uint32_t>(Now());
  bool ended = true;
  for (const Mode mode : {Mode::Home, Mode::Cafe}) {
    for (const Toggle toggle : kToggles) {
      const auto spent = static_cast<int32_t>(static_cast<uint32_t>(Now()) - start);
      const int32_t left = spent >= kEndStopWaitMs ? 0 : kEndStopWaitMs - spent;
      ended = StopToggleWorkers(WindowOf(mode), toggle, left) && ended;
    }
  }
  DeletePicturesOfToggles(wasOn);
  return ended;
}

}  // namespace velmora
