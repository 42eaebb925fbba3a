#include "workers/toggle_lock.h"

#include <atomic>

#include "platform/runtime.h"

namespace velmora {
namespace {

// The thread id holding the lock; 0 when free.
constinit std::atomic<uint32_t> lockOwner{0};

uint32_t CurrentThread() {
  const auto id = static_cast<uint32_t>(rt::Dll(kDllGetCurrentThreadId));
  return id != 0 ? id : 1;
}

bool Acquire() {
  const uint32_t self = CurrentThread();
  for (;;) {
    uint32_t expected = 0;
    if (lockOwner.compare_exchange_strong(expected, self)) return true;
    if (expected == self) return false;
    rt::Core(kCorePause, rt::IntArg(1));  // dispatches messages on the user-interface thread
  }
}

}  // namespace

ToggleLock::ToggleLock() : held_(Acquire()) {}

ToggleLock::~ToggleLock() {
  if (held_) lockOwner.store(0);
}

}  // namespace velmora
