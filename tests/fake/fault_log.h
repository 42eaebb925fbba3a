// What a fake system was asked that the real one would refuse, or that no
// test should cause, kept for the test to check at its end. Any thread.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmora::fake {

class FaultLog {
 public:
  void Add(std::string text) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(text));
  }
  std::vector<std::string> All() const {
    std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> faults_;
};

}  // namespace velmora::fake
