#include "runtime/user_input/user_input_record.h"

namespace velmora::runtime {
namespace {

constexpr uint32_t kButtons[] = {kButtonLeft, kButtonRight, kButtonMiddle, kButtonX1, kButtonX2};

int IndexOf(uint32_t button) {
  for (int i = 0; i < 5; ++i) {
    if (kButtons[i] == button) return i;
  }
  return 0;
}

// `a` is later than `b` by more than `margin` on the wrapping tick count.
bool LaterBy(uint32_t a, uint32_t b, uint32_t margin) { return static_cast<int32_t>(a - b) > static_cast<int32_t>(margin); }

}  // namespace

void UserInputRecord::Start(uint32_t heldNow, uint32_t nowMs) {
  std::lock_guard guard(lock_);
  state_.buttonsHeld = heldNow;
  for (int i = 0; i < 5; ++i) {
    if ((heldNow & kButtons[i]) != 0) heldSinceMs_[i] = nowMs;
  }
  state_.keyEvents += 1;
  state_.lastKeyMs = nowMs;
  state_.flags |= kKeyUseSeen;
  lastEventMs_ = nowMs;
}

void UserInputRecord::OnKey(uintptr_t extraInfo, uint32_t nowMs) {
  std::lock_guard guard(lock_);
  lastEventMs_ = nowMs;
  if (extraInfo == kOwnInputTag) return;
  state_.keyEvents += 1;
  state_.lastKeyMs = nowMs;
  state_.flags |= kKeyUseSeen;
}

void UserInputRecord::Button(uint32_t button, bool down, uint32_t nowMs) {
  if (down && (state_.buttonsHeld & button) == 0) heldSinceMs_[IndexOf(button)] = nowMs;
  state_.buttonsHeld = down ? state_.buttonsHeld | button : state_.buttonsHeld & ~button;
  state_.buttonEvents += 1;
  state_.lastButtonMs = nowMs;
  state_.flags |= kButtonUseSeen;
}

void UserInputRecord::OnButton(uint32_t button, bool down, uintptr_t extraInfo, uint32_t nowMs) {
  std::lock_guard guard(lock_);
  lastEventMs_ = nowMs;
  if (extraInfo == kOwnInputTag) return;
  Button(button, down, nowMs);
}

void UserInputRecord::OnMouse(uint16_t buttonFlags, bool moved, uintptr_t extraInfo, uint32_t nowMs) {
  std::lock_guard guard(lock_);
  lastEventMs_ = nowMs;
  if (extraInfo == kOwnInputTag) return;
  // Each button has a down bit and the up bit above it, the left button's lowest.
  for (int i = 0; i < 5; ++i) {
    const auto downBit = static_cast<uint16_t>(1u << (2 * i));
    const auto upBit = static_cast<uint16_t>(downBit << 1);
    if ((buttonFlags & downBit) != 0) Button(kButtons[i], true, nowMs);
    if ((buttonFlags & upBit) != 0) Button(kButtons[i], false, nowMs);
  }
  if (!moved && (buttonFlags & (kRawWheel | kRawHorizontalWheel)) == 0) return;
  if ((state_.flags & kMoveSeen) != 0 && state_.lastMoveMs == nowMs) return;
  state_.moveStamps += 1;
  state_.lastMoveMs = nowMs;
  state_.flags |= kMoveSeen;
}

void UserInputRecord::OnButtonsRead(uint32_t heldNow, uint32_t pressedSince, uint32_t nowMs) {
  std::lock_guard guard(lock_);
  // A press and release between two readings leaves the held state as it
  // was; it still counts as a use.
  const uint32_t changed = (state_.buttonsHeld ^ heldNow) | (pressedSince & ~heldNow);
  if (changed == 0) return;
  state_.buttonsHeld = heldNow;
  state_.buttonEvents += 1;
  state_.lastButtonMs = nowMs;
  state_.flags |= kButtonUseSeen;
}

void UserInputRecord::SetFromEvents(bool fromEvents) {
  std::lock_guard guard(lock_);
  state_.flags = fromEvents ? state_.flags | kInputFromEvents : state_.flags & ~kInputFromEvents;
}

bool UserInputRecord::Read(UserInputState& state, uint32_t nowMs, InputWitness& witness) {
  // The witness is asked outside the lock: it may take locks of its own that
  // the event source holds while it stamps the record.
  uint32_t stale = 0;
  {
    std::lock_guard guard(lock_);
    for (int i = 0; i < 5; ++i) {
      if ((state_.buttonsHeld & kButtons[i]) != 0 && !LaterBy(heldSinceMs_[i] + kStaleHeldMs, nowMs, 0)) {
        stale |= kButtons[i];
      }
    }
  }
  uint32_t up = 0;
  for (uint32_t button : kButtons) {
    if ((stale & button) != 0 && !witness.ButtonDown(button)) up |= button;
  }
  const bool fromEvents = [&] {
    std::lock_guard guard(lock_);
    return (state_.flags & kInputFromEvents) != 0;
  }();
  const uint32_t lastInputMs = fromEvents ? witness.LastInputMs() : 0;

  std::lock_guard guard(lock_);
  for (int i = 0; i < 5; ++i) {
    // Still held since the same press: a new press since is the source's own news.
    const bool sameHold = (state_.buttonsHeld & kButtons[i]) != 0 && !LaterBy(heldSinceMs_[i] + kStaleHeldMs, nowMs, 0);
    if ((up & kButtons[i]) != 0 && sameHold) Button(kButtons[i], false, nowMs);
  }
  bool missed = false;
  if (fromEvents && LaterBy(lastInputMs, lastEventMs_, kMissedInputMs) && lastInputMs != lastMissedMs_) {
    // Whose input it was cannot be told: it counts as the user's.
    missed = true;
    lastMissedMs_ = lastInputMs;
    state_.keyEvents += 1;
    if ((state_.flags & kKeyUseSeen) == 0 || LaterBy(lastInputMs, state_.lastKeyMs, 0)) state_.lastKeyMs = lastInputMs;
    state_.flags |= kKeyUseSeen;
  }
  state = state_;
  state.nowMs = nowMs;
  return missed;
}

}  // namespace velmora::runtime
