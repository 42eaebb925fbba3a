/*
 * Implements the toggle lock as a spin on one shared owner word. The current thread's id is
 * swapped into globals.toggleLockOwner only while that word holds zero. A thread that finds its
 * own id there returns without taking the lock again. The destructor clears the word only when its
 * constructor took the lock.
 */
#include "workers/toggle_lock.h"

#include <atomic>

#include "state/globals.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

uint32_t CurrentThread() {
  const auto id = static_cast<uint32_t>(rt::Dll(kDllGetCurrentThreadId));
  // Zero marks the lock as free, so a zero id is mapped to 1 to keep it usable as an owner.
  return id != 0 ? id : 1;
}

int32_t Now() { return static_cast<int32_t>(rt::Core(kCoreTickCount)); }

}  // namespace

ToggleLock::State ToggleLock::Acquire(int32_t waitMs) {
  const uint32_t self = CurrentThread();
  const int32_t start = Now();
  for (;;) {
    uint32_t expected = 0;
    if (globals.toggleLockOwner.compare_exchange_strong(expected, self)) return State::kTaken;
    if (expected == self) return State::kAlreadyMine;
    // Differences of the wrapping tick count stay right across its wrap.
    if (static_cast<int32_t>(static_cast<uint32_t>(Now()) - static_cast<uint32_t>(start)) >= waitMs) {
      return State::kTimedOut;
    }
    rt::Core(kCorePause, rt::IntArg(1));  // dispatches messages on the user-interface thread
  }
}

ToggleLock::ToggleLock(int32_t waitMs) : state_(Acquire(waitMs)) {}

ToggleLock::~ToggleLock() {
  if (state_ == State::kTaken) globals.toggleLockOwner.store(0);
}

}  // namespace velmora
