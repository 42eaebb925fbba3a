// The program-wide record of the user's own mouse, pointer and keys, stamped
// in event order by the raw-input thread and read by any thread. Events the
// program sent itself (kOwnInputTag) are left out; input from anything else
// (the user, a remote desktop, a test driver) counts. Portable: the events,
// the clock and the system's own view of its input (an InputWitness) stay
// with the caller.
//
// The record never trusts its source blindly. At each read, a button held
// longer than kStaleHeldMs is checked against the button's state (a release
// the source never saw: a desktop switch mid-click, another program that
// swallowed it) and let go when it is up; and input the system took later
// than the last event the source delivered (the program's own included)
// means the source missed it: it counts as a use, and the reader is told to
// restore the source.
#pragma once

#include <cstdint>
#include <mutex>

#include "contract/user_input_state.h"

namespace velmora::runtime {

// A button held longer than this is checked against its state at each read.
inline constexpr uint32_t kStaleHeldMs = 2000;

// Input the system took this much later than the last event the source
// delivered was missed by the source. Above the delay of a posted event
// reaching a starved reader and the step of the system's coarser input clock.
inline constexpr uint32_t kMissedInputMs = 250;

// What the system itself says of its input, asked at a read.
class InputWitness {
 public:
  // The tick count of the latest input the system took from any source, the
  // program's own included (GetLastInputInfo).
  virtual uint32_t LastInputMs() = 0;
  // Whether a button (one UserButton bit) is down now: the high bit of its
  // key state only.
  virtual bool ButtonDown(uint32_t button) = 0;

 protected:
  ~InputWitness() = default;
};

// Raw mouse button flags (RAWMOUSE.usButtonFlags).
enum RawMouseButtonFlag : uint16_t {
  kRawLeftDown = 0x0001, kRawLeftUp = 0x0002,
  kRawRightDown = 0x0004, kRawRightUp = 0x0008,
  kRawMiddleDown = 0x0010, kRawMiddleUp = 0x0020,
  kRawX1Down = 0x0040, kRawX1Up = 0x0080,
  kRawX2Down = 0x0100, kRawX2Up = 0x0200,
  kRawWheel = 0x0400, kRawHorizontalWheel = 0x0800,
};

class UserInputRecord {
 public:
  // The source is (again) in place: a key counts as pressed now (the key or
  // click that started the reader is one), and the buttons down now
  // (`heldNow`, UserButton bits) are held from now on.
  void Start(uint32_t heldNow, uint32_t nowMs);
  // One key event, down or up (a held key's repeats are further downs).
  void OnKey(uintptr_t extraInfo, uint32_t nowMs);
  // A press or release of one button (a UserButton bit).
  void OnButton(uint32_t button, bool down, uintptr_t extraInfo, uint32_t nowMs);
  // One raw mouse event: its button flags (presses and releases in the
  // order of the bits), and whether the pointer moved. Moves and wheel turns
  // stamp a time only.
  void OnMouse(uint16_t buttonFlags, bool moved, uintptr_t extraInfo, uint32_t nowMs);
  // Without an event source: the buttons read down now (`heldNow`) and those
  // pressed since the previous reading (`pressedSince`, the key state's low
  // bit). A change of a button's state, or a press that came and went
  // between two readings, counts as its press and release at `nowMs`.
  void OnButtonsRead(uint32_t heldNow, uint32_t pressedSince, uint32_t nowMs);
  // Whether the record comes from an event source (kInputFromEvents).
  void SetFromEvents(bool fromEvents);

  // Fills `state`, first mending what the source may have missed (see the
  // file comment). True when the source missed input since the last read.
  bool Read(UserInputState& state, uint32_t nowMs, InputWitness& witness);

 private:
  void Button(uint32_t button, bool down, uint32_t nowMs);
  void Use(uint32_t nowMs);

  std::mutex lock_;
  UserInputState state_{};
  uint32_t heldSinceMs_[5]{};    // per button, when it went down
  uint32_t lastEventMs_ = 0;     // the latest event delivered, the program's own included
  uint32_t lastMissedMs_ = 0;    // the system's input last counted as missed
};

}  // namespace velmora::runtime
