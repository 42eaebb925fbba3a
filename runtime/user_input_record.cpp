/*
 * Keeps one locked copy of the user's input state, which OnKey and OnButton stamp per event or
 * OnButtonsRead stamps from polled button states, and which Read copies out for any thread. Events
 * tagged kOwnInputTag are dropped before the lock is taken.
 */
#include "runtime/user_input_record.h"

namespace velmora::runtime {

bool ButtonOfMouseMessage(uint32_t message, uint32_t mouseData, uint32_t& button, bool& down) {
  switch (message) {
    case 0x0201: button = kButtonLeft; down = true; return true;     // WM_LBUTTONDOWN
    case 0x0202: button = kButtonLeft; down = false; return true;    // WM_LBUTTONUP
    case 0x0204: button = kButtonRight; down = true; return true;    // WM_RBUTTONDOWN
    case 0x0205: button = kButtonRight; down = false; return true;   // WM_RBUTTONUP
    case 0x0207: button = kButtonMiddle; down = true; return true;   // WM_MBUTTONDOWN
    case 0x0208: button = kButtonMiddle; down = false; return true;  // WM_MBUTTONUP
    case 0x020B:                                                     // WM_XBUTTONDOWN
    case 0x020C:                                                     // WM_XBUTTONUP
      // The X button's number sits in mouseData's high word: 1 gives kButtonX1, any other value
      // kButtonX2.
      button = (mouseData >> 16) == 1 ? kButtonX1 : kButtonX2;
      down = message == 0x020B;
      return true;
    default: return false;
  }
}

void UserInputRecord::OnKey(uintptr_t extraInfo, uint32_t nowMs) {
  if (extraInfo == kOwnInputTag) return;
  std::lock_guard guard(lock_);
  state_.lastKeyMs = nowMs;
  state_.flags |= kKeyUseSeen;
}

void UserInputRecord::OnButton(uint32_t button, bool down, uintptr_t extraInfo, uint32_t nowMs) {
  if (extraInfo == kOwnInputTag) return;
  std::lock_guard guard(lock_);
  // A repeated down or up of the same button leaves buttonsHeld as it was but still counts an
  // event.
  state_.buttonsHeld = down ? state_.buttonsHeld | button : state_.buttonsHeld & ~button;
  state_.buttonEvents += 1;
  state_.lastButtonMs = nowMs;
  state_.flags |= kButtonUseSeen;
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

void UserInputRecord::SetFromHooks(bool fromHooks) {
  std::lock_guard guard(lock_);
  state_.flags = fromHooks ? state_.flags | kInputFromHooks : state_.flags & ~kInputFromHooks;
}

void UserInputRecord::Read(UserInputState& state, uint32_t nowMs) const {
  std::lock_guard guard(lock_);
  // The copy is taken under the lock, so a reader never sees half an event; nowMs is set on the
  // copy only.
  state = state_;
  state.nowMs = nowMs;
}

}  // namespace velmora::runtime
