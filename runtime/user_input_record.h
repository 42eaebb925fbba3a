// The program-wide record of the user's own mouse buttons and keys, stamped
// in event order by the input hooks' thread and read by any thread. Events
// the program sent itself (kOwnInputTag) are left out; input from anything
// else (the user, a remote desktop, a test driver) counts. Portable: the
// hooks and the clock stay with the caller.
#pragma once

#include <cstdint>
#include <mutex>

#include "contract/user_input_state.h"

namespace velmora::runtime {

// The button (a UserButton bit) and direction of a low-level mouse message
// (WM_LBUTTONDOWN ... WM_XBUTTONUP; `mouseData`'s high word names the X
// button). False for any other message: moves and wheels are no button use.
bool ButtonOfMouseMessage(uint32_t message, uint32_t mouseData, uint32_t& button, bool& down);

class UserInputRecord {
 public:
  // One key event, down or up (a held key's repeats are further downs).
  void OnKey(uintptr_t extraInfo, uint32_t nowMs);
  // A press or release of one button (a UserButton bit).
  void OnButton(uint32_t button, bool down, uintptr_t extraInfo, uint32_t nowMs);
  // Without hooks: the buttons read down now (`heldNow`) and those pressed
  // since the previous reading (`pressedSince`, the key state's low bit).
  // A change of a button's state, or a press that came and went between two
  // readings, counts as its press and release at `nowMs`.
  void OnButtonsRead(uint32_t heldNow, uint32_t pressedSince, uint32_t nowMs);
  // Whether the record comes from hooks (kInputFromHooks in what Read gives).
  void SetFromHooks(bool fromHooks);

  void Read(UserInputState& state, uint32_t nowMs) const;

 private:
  mutable std::mutex lock_;
  UserInputState state_{};
};

}  // namespace velmora::runtime
