#include "plugin/look_pool.h"

#include <new>

namespace velmora::plugin {

LookPool::LookPool(MakePort makePort) : makePort_(std::move(makePort)) {}

LookPool::Lease LookPool::Take() {
  {
    std::lock_guard guard(lock_);
    // Reserved here, where a failure can be reported, so giving back never allocates.
    idle_.reserve(kMaxKept);
    if (!idle_.empty()) {
      std::unique_ptr<Look> look = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(look));
    }
  }
  std::unique_ptr<CapturePort> port = makePort_();
  if (!port) throw std::bad_alloc();
  return Lease(*this, std::make_unique<Look>(std::move(port)));
}

void LookPool::GiveBack(std::unique_ptr<Look> look) {
  {
    std::lock_guard guard(lock_);
    if (idle_.size() < kMaxKept) {
      idle_.push_back(std::move(look));
      return;
    }
  }
  look.reset();  // freed outside the lock
}

}  // namespace velmora::plugin
