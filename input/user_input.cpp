#include "input/user_input.h"

#include "timing/precise_wait.h"
#include "platform/runtime.h"
#include "contract/user_input_state.h"
#include "state/globals.h"

namespace velmora {
namespace {

// A recorded switch of windows: the tick count in the low half, this bit
// above it; a record of 0 has seen none.
constexpr uint64_t kSeen = uint64_t{1} << 32;

uint32_t IdleSince(bool seen, uint32_t usedAtMs, uint32_t nowMs) {
  if (!seen) return kNeverUsedMs;
  // A use stamped after the record's clock was read counts as now.
  const auto elapsed = static_cast<int32_t>(nowMs - usedAtMs);
  return elapsed < 0 ? 0 : static_cast<uint32_t>(elapsed);
}

}  // namespace

void LookAtUserInput(UserInputLook& look) {
  UserInputState state{};
  rt::Core(kCoreUserInput, rt::PointerArg(&state, kArgBlock));
  const uint32_t nowMs = state.nowMs;
  const uint32_t mouseIdle = IdleSince((state.flags & kButtonUseSeen) != 0, state.lastButtonMs, nowMs);
  const uint32_t keyIdle = IdleSince((state.flags & kKeyUseSeen) != 0, state.lastKeyMs, nowMs);
  const uint32_t moveIdle = IdleSince((state.flags & kMoveSeen) != 0, state.lastMoveMs, nowMs);
  const uint64_t switched = globals.windowSwitchedAt.load();
  const uint32_t switchIdle = IdleSince(switched != 0, static_cast<uint32_t>(switched), nowMs);
  const uint32_t typingIdle = keyIdle < moveIdle ? keyIdle : moveIdle;
  uint32_t idle = mouseIdle < typingIdle ? mouseIdle : typingIdle;
  if (switchIdle < idle) idle = switchIdle;
  look = {nowMs,     state.buttonsHeld != 0, state.buttonEvents, state.keyEvents + state.moveStamps,
          mouseIdle, typingIdle,             idle};
}

void WatchUserInput(bool on) { rt::Core(kCoreWatchUserInput, rt::IntArg(on ? 1 : 0)); }

void RecordWindowSwitch() { globals.windowSwitchedAt.store(kSeen | TickCount()); }

}  // namespace velmora
