// A fake automation object behind support library 1: finds are answered by
// the test (a function of the call), presses are recorded, stamped with the
// test's clock: a find when it has taken its cost (the capture), a press when
// it begins (its key goes down first). A find or a press can be made
// to take time (`findCostMs`, `pressCostsMs`, spent through the runtime's
// pause, so a simulated clock moves on and its scheduled actions run).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fake/fake_runtime.h"

namespace velmora::fake {

struct FindCall {
  int64_t atMs;
  const void* holder;
  int32_t left, top, right, bottom;
  std::string pictures;
  std::string tolerance;
  double similarity;
  int32_t direction;
};

struct KeyPress {
  int64_t atMs;
  const void* holder;
  int32_t key;
};

class Automation {
 public:
  Automation(Runtime& runtime, std::function<int64_t()> clock);

  // The answer to a find; unset: the empty text.
  std::function<std::string(const FindCall&)> answer;
  // Runs after each find and each press has been recorded.
  std::function<void(const FindCall&)> afterFind;
  std::function<void(const KeyPress&)> afterPress;
  int32_t findCostMs = 0;
  std::vector<int32_t> pressCostsMs;  // the n-th press's cost; 0 past the end

  std::vector<FindCall> Finds() const;
  std::vector<KeyPress> Presses() const;
  std::vector<int32_t> PressedKeys() const;

 private:
  Runtime& runtime_;
  std::function<int64_t()> clock_;
  mutable std::mutex mutex_;
  std::vector<FindCall> finds_;
  std::vector<KeyPress> presses_;
};

}  // namespace velmora::fake
