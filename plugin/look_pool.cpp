/*
 * Take serves a lease from the idle list under the lock, or counts a new look in alive_ and makes
 * it outside the lock. When the lease ends, the look comes back through GiveBack, which keeps it
 * idle or frees it.
 */
#include "plugin/look_pool.h"

#include <algorithm>
#include <new>

namespace velmora::plugin {

LookPool::LookPool(MakePort makePort) : makePort_(std::move(makePort)) {}

LookPool::Lease LookPool::Take(int64_t width, int64_t height) {
  {
    std::lock_guard guard(lock_);
    // Reserved here, where a failure can be reported, so giving back never allocates.
    idle_.reserve(kMaxKept);
    auto chosen = std::find_if(idle_.begin(), idle_.end(),
                               [&](const auto& look) { return look->width == width && look->height == height; });
    // No kept look has this size and the cap is reached, so the last idle look is taken. GiveBack
    // appends, so that is the one given back last. Below the cap a new look is made instead.
    if (chosen == idle_.end() && !idle_.empty() && alive_ >= kMaxKept) chosen = idle_.end() - 1;
    if (chosen != idle_.end()) {
      std::unique_ptr<Look> look = std::move(*chosen);
      idle_.erase(chosen);
      look->width = width;
      look->height = height;
      return Lease(*this, std::move(look));
    }
    // Counted before the make, which runs without the lock; the catch below takes the count back
    // if making throws.
    ++alive_;
  }
  try {
    std::unique_ptr<CapturePort> port = makePort_();
    // A null port is treated as running out of memory, so callers see one kind of failure.
    if (!port) throw std::bad_alloc();
    auto look = std::make_unique<Look>(std::move(port));
    look->width = width;
    look->height = height;
    return Lease(*this, std::move(look));
  } catch (...) {
    std::lock_guard guard(lock_);
    --alive_;
    throw;
  }
}

void LookPool::GiveBack(std::unique_ptr<Look> look) {
  {
    std::lock_guard guard(lock_);
    if (idle_.size() < kMaxKept) {
      idle_.push_back(std::move(look));
      return;
    }
    // The idle list is full, so this look is freed rather than kept, and it no longer counts as
    // alive.
    --alive_;
  }
  look.reset();  // freed outside the lock
}

}  // namespace velmora::plugin
