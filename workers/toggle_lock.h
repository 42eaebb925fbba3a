// Toggle actions run one at a time: a click and a hotkey arriving together
// (or two hotkey threads) take turns instead of switching the same workers
// at once. One lock serves both mode windows, because their toggles share
// the picture files: one window switching off must not delete pictures the
// other is switching on.
#pragma once

#include <cstdint>

namespace velmora {

// How long a toggle action waits for the lock: longer than an action can
// take (its worker stops are bounded), so only an action that is stuck for
// good makes a later one give up.
inline constexpr int32_t kActionLockWaitMs = 10000;

// Holds the toggle lock for its lifetime, waiting at most `waitMs` for it.
// A thread that waits for the lock keeps its messages flowing. held() is
// false when this thread already holds it (no path takes it twice today,
// since every toggle action runs on an ordered-action thread of its own, and
// a second take is dropped rather than waiting for itself) or when the wait
// ran out.
class ToggleLock {
 public:
  explicit ToggleLock(int32_t waitMs = kActionLockWaitMs);
  ~ToggleLock();
  ToggleLock(const ToggleLock&) = delete;
  ToggleLock& operator=(const ToggleLock&) = delete;

  bool held() const { return state_ == State::kTaken; }
  // This thread holds the lock: taken here or further up its own stack.
  bool heldByThisThread() const { return state_ != State::kTimedOut; }

 private:
  enum class State : uint8_t { kTaken, kAlreadyMine, kTimedOut };
  static State Acquire(int32_t waitMs);
  State state_;
};

}  // namespace velmora
