// A copy of what the fakes' threads keep writing, taken under its lock, for
// a test to read.
#pragma once

#include <mutex>

namespace velmora::fake {

template <class Mutex, class T>
T CopyUnder(Mutex& mutex, const T& value) {
  std::lock_guard lock(mutex);
  return value;
}

}  // namespace velmora::fake
