// Key presses through SendInput that return as soon as the key is down. The
// key-up comes from a thread of the presser's own once the hold is over
// (plugin/held_keys.h has the rules), so a caller can put its keys on an
// exact grid whatever the hold.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "plugin/held_keys.h"

namespace velmora::plugin {

class KeyPresser {
 public:
  KeyPresser() = default;
  // Stops the release thread and sends every held key up.
  ~KeyPresser();
  KeyPresser(const KeyPresser&) = delete;
  KeyPresser& operator=(const KeyPresser&) = delete;

  // Sends the key down to the foreground window; its key-up follows after
  // kKeyHoldMs. The scan code comes from the keyboard layout; the key counts
  // as extended exactly when it produces no character (arrows, function
  // keys), as for the helper's own key input. False for a code outside
  // 1..254 or when the system refused the key-down.
  bool Press(long virtualKey);

 private:
  void ReleaseWhenDue();

  std::mutex lock_;
  std::condition_variable wake_;
  bool pressed_ = false;
  bool stopping_ = false;
  std::thread releaser_;  // started by the first press
};

// Sends every held key up; for the process's end, when the release threads
// may already have been stopped. Takes no lock.
void ReleaseHeldKeysAtExit();

}  // namespace velmora::plugin
