#include "timing/precise_wait.h"

#include "platform/runtime.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

// How often a wait reads its switch when the runtime gives no event for it.
constexpr uint32_t kSwitchPollMs = 5;
constexpr int64_t kTicksPerMillisecond = 10000;

enum class WaitEnd { kDue, kSwitchedOff, kFailed };

bool StillOn(const ModeWindow* window, uint32_t toggle) { return !window || SwitchOn(*window, toggle); }

// The runtime's event that is set while the switch reads off; 0 when it has
// none, and the switch is then read every few milliseconds instead.
intptr_t SwitchOffEvent(const ModeWindow& window, uint32_t toggle) {
  return static_cast<intptr_t>(
      rt::Core(kCoreSwitchOffEvent, rt::IntArg(static_cast<int32_t>(window.ids.window)),
               rt::IntArg(static_cast<int32_t>(toggle))));
}

// Blocks on the armed timer (and on the switch's event), running the pump
// step whenever messages arrive; the timer is never re-armed, so the wait
// ends at the first due time. Nothing wakes the thread but the due time, the
// switch going off and messages.
WaitEnd WaitOnTimer(intptr_t timer, const ModeWindow* window, uint32_t toggle) {
  const intptr_t handles[2] = {timer, window ? SwitchOffEvent(*window, toggle) : 0};
  const uint32_t count = handles[1] != 0 ? 2 : 1;
  const uint32_t timeout = window && count == 1 ? kSwitchPollMs : win32_types::kInfinite;
  while (true) {
    if (!StillOn(window, toggle)) return WaitEnd::kSwitchedOff;
    const auto result = static_cast<uint32_t>(
        rt::Dll(kDllMsgWaitForMultipleObjects, count, handles, 0, timeout, win32_types::kWakeMaskAllInput));
    if (result == win32_types::kWaitObject0) return WaitEnd::kDue;
    if (count == 2 && result == win32_types::kWaitObject0 + 1) return WaitEnd::kSwitchedOff;
    if (result == win32_types::kWaitObject0 + count) {
      rt::Core(kCorePumpMessages);
    } else if (!(timeout == kSwitchPollMs && result == win32_types::kWaitTimeout)) {
      return WaitEnd::kFailed;
    }
  }
}

// The fallback when the timer cannot be used: the runtime's pause (which
// keeps messages flowing) until the due time, measured from `start`.
WaitEnd PauseUntilDue(uint32_t start, int64_t totalMs, const ModeWindow* window, uint32_t toggle) {
  while (true) {
    if (!StillOn(window, toggle)) return WaitEnd::kSwitchedOff;
    const int64_t left = totalMs - static_cast<uint32_t>(TickCount() - start);
    if (left <= 0) return WaitEnd::kDue;
    const int64_t limit = window ? kSwitchPollMs : (int64_t{1} << 30);
    rt::Core(kCorePause, rt::IntArg(static_cast<int32_t>(left < limit ? left : limit)));
  }
}

WaitEnd WaitFor(int64_t due, const ModeWindow* window, uint32_t toggle) {
  const uint32_t start = TickCount();
  WaitEnd end = WaitEnd::kFailed;
  const intptr_t timer = rt::Dll(kDllCreateWaitableTimerA, 0, 0, 0);
  if (timer != 0) {
    // A negative due time is relative to now; period 0 fires once.
    if (static_cast<int32_t>(rt::Dll(kDllSetWaitableTimer, timer, &due, 0, 0, 0, 0)) != 0) {
      end = WaitOnTimer(timer, window, toggle);
    }
    rt::Dll(kDllCloseHandle, timer);
  }
  if (end != WaitEnd::kFailed) return end;
  const int64_t totalMs = (-due + kTicksPerMillisecond - 1) / kTicksPerMillisecond;
  return PauseUntilDue(start, totalMs, window, toggle);
}

}  // namespace

uint32_t TickCount() { return static_cast<uint32_t>(rt::Core(kCoreTickCount)); }

int64_t DueTime(int32_t milliseconds) { return -static_cast<int64_t>(milliseconds) * kTicksPerMillisecond; }

void PreciseWait(int32_t milliseconds) {
  if (milliseconds < 1) return;
  WaitFor(DueTime(milliseconds), nullptr, 0);
}

bool PreciseWaitWhileOn(int32_t milliseconds, const ModeWindow& window, uint32_t toggle) {
  if (milliseconds < 1) return SwitchOn(window, toggle);
  return WaitFor(DueTime(milliseconds), &window, toggle) != WaitEnd::kSwitchedOff;
}

bool PreciseWaitUntilWhileOn(uint32_t due, const ModeWindow& window, uint32_t toggle) {
  return PreciseWaitWhileOn(static_cast<int32_t>(due - TickCount()), window, toggle);
}

}  // namespace velmora
