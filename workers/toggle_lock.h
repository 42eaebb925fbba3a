// Toggle actions run one at a time: a click and a hotkey arriving together
// (or two hotkey threads) take turns instead of switching the same workers
// at once. One lock serves both mode windows, because their toggles share
// the picture files: one window switching off must not delete pictures the
// other is switching on.
#pragma once

namespace velmora {

// Holds the toggle lock for its lifetime. A thread that waits for the lock
// keeps its messages flowing (program end waits on the user-interface
// thread). held() is false when this thread already holds it; no path takes
// it twice today, since every toggle action runs on an ordered-action thread
// of its own, and a second take is dropped rather than waiting for itself.
class ToggleLock {
 public:
  ToggleLock();
  ~ToggleLock();
  ToggleLock(const ToggleLock&) = delete;
  ToggleLock& operator=(const ToggleLock&) = delete;

  bool held() const { return held_; }

 private:
  bool held_;
};

}  // namespace velmora
