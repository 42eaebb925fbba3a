// Test stand-ins for what the mode windows' code calls but does not own:
// the three toggles (recorded and their switch turned over, no worker run), a table of key states answering
// GetAsyncKeyState, and a recorder of CreateThread/CloseHandle that runs
// each thread's routine to its end inside CreateThread (so a wait on one of
// its thread handles is satisfied at once).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "state/mode_window.h"
#include "tests/fake/fake_runtime.h"

namespace velmora::test {

enum class Toggle { ArrowPlay, KeyRepeat, AutoStart };

struct ToggleRun {
  Mode mode;
  Toggle toggle;
  bool operator==(const ToggleRun&) const = default;
};

// The toggle runs since the last call, in order.
std::vector<ToggleRun> TakeToggleRuns();

// GetAsyncKeyState answers from this table: keys not set read 0. The value
// travels zero-extended in the result word, as a SHORT result does.
class KeyStates {
 public:
  explicit KeyStates(fake::Runtime& runtime);
  void Set(std::map<int, int16_t> states) { states_ = std::move(states); }
  std::vector<int> TakeQueries();

 private:
  std::map<int, int16_t> states_;
  std::vector<int> queries_;
};

class ThreadRecorder {
 public:
  struct Started {
    std::vector<intptr_t> args;  // security, stack, routine, parameter, flags, id out
    intptr_t handle;
  };
  explicit ThreadRecorder(fake::Runtime& runtime);
  std::vector<Started> started;
  std::vector<intptr_t> closed;
  std::vector<intptr_t> waitedFor;  // thread handles MsgWaitForMultipleObjects was given
  bool fail = false;  // CreateThread returns 0

 private:
  intptr_t next_ = 0x700;
};

}  // namespace velmora::test
