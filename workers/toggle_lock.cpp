#include "workers/toggle_lock.h"

#include <atomic>

#include "state/globals.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

uint32_t CurrentThread() {
  const auto id = static_cast<uint32_t>(rt::Dll(kDllGetCurrentThreadId));
  return id != 0 ? id : 1;
}

bool Acquire() {
  const uint32_t self = CurrentThread();
  for (;;) {
    uint32_t expected = 0;
    if (globals.toggleLockOwner.compare_exchange_strong(expected, self)) return true;
    if (expected == self) return false;
    rt::Core(kCorePause, rt::IntArg(1));  // dispatches messages on the user-interface thread
  }
}

}  // namespace

ToggleLock::ToggleLock() : held_(Acquire()) {}

ToggleLock::~ToggleLock() {
  if (held_) globals.toggleLockOwner.store(0);
}

}  // namespace velmora
