/*
 * Installs the find-pictures and press-key commands as library handlers on the fake runtime, and
 * records each call under one mutex with a stamp from the test's clock. A find spends its cost
 * first, then is stamped, recorded, answered with a runtime-allocated text and reported to
 * afterFind. A press is stamped and recorded before its cost is spent. Finds and Presses return
 * copies taken under the lock.
 */
#include "tests/fake/fake_automation.h"

#include <bit>
#include <cstring>

#include "platform/runtime.h"
#include "tests/fake/copy_under.h"

namespace velmora::fake {
namespace {

// Time passes through the core pause command, so a simulated clock can advance. A cost of zero or
// less makes no call.
void Spend(Runtime& runtime, int32_t ms) {
  if (ms <= 0) return;
  const auto pause = rt::MakeArgs(rt::IntArg(ms));
  runtime.CallCore(kCorePause, std::span<const Arg>(pause.args, 1));
}

// Rebuilds the double from two 32-bit halves, with high as the upper bits.
double DoubleOf(const Arg& arg) { return std::bit_cast<double>(uint64_t{arg.high} << 32 | arg.value); }
int32_t IntOf(const Arg& arg) { return static_cast<int32_t>(arg.value); }

}  // namespace

Automation::Automation(Runtime& runtime, std::function<int64_t()> clock) : runtime_(runtime), clock_(std::move(clock)) {
  runtime.SetLibrary(kLibraryAutomation, kAutomationFindPictures, [this](std::span<const Arg> a) -> int64_t {
    Spend(runtime_, findCostMs);
    const FindCall call{clock_(), PointerOf(a[0]), IntOf(a[1]), IntOf(a[2]), IntOf(a[3]), IntOf(a[4]),
                        TextOf(a[5]), TextOf(a[6]), DoubleOf(a[7]), IntOf(a[8])};
    {
      std::lock_guard lock(mutex_);
      finds_.push_back(call);
    }
    const std::string text = answer ? answer(call) : std::string();
    // The answer is allocated on the runtime heap, including its terminator, so the runtime tracks
    // it as a live block.
    auto* result = static_cast<char*>(runtime_.Allocate(text.size() + 1));
    std::memcpy(result, text.c_str(), text.size() + 1);
    if (afterFind) afterFind(call);
    return reinterpret_cast<intptr_t>(result);
  });
  runtime.SetLibrary(kLibraryAutomation, kAutomationPressKey, [this](std::span<const Arg> a) -> int64_t {
    const KeyPress press{clock_(), PointerOf(a[0]), IntOf(a[1])};
    size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      index = presses_.size();
      presses_.push_back(press);
    }
    // index is the press's position, fixed under the lock, so each of several concurrent presses
    // takes its own cost.
    Spend(runtime_, index < pressCostsMs.size() ? pressCostsMs[index] : 0);
    if (afterPress) afterPress(press);
    return 0;
  });
}

std::vector<FindCall> Automation::Finds() const { return CopyUnder(mutex_, finds_); }

std::vector<KeyPress> Automation::Presses() const { return CopyUnder(mutex_, presses_); }

std::vector<int32_t> Automation::PressedKeys() const {
  std::vector<int32_t> keys;
  for (const KeyPress& press : Presses()) keys.push_back(press.key);
  return keys;
}

}  // namespace velmora::fake
