// The one-copy rule apart from the system: what this copy does with what
// opening the session's mutex found, so it can run on a simulated mutex and
// clock as well as on Windows (runtime/instance/one_copy.cpp).
#pragma once

#include <cstdint>

namespace velmora::runtime {

// What opening the session's one-copy mutex found.
enum class CopyMutex : uint8_t {
  kCreated,  // none existed: this copy owns it now
  kExists,   // another copy holds it
  kRefused,  // another copy's mutex refuses this one: an elevated copy runs and this one is not
  kFailed,   // no mutex: nothing to go by
};

struct OneCopySystem {
  void* context;
  CopyMutex (*open)(void* context);
  // Waits at most `ms` for the copy holding the mutex to end; true when this
  // copy holds it then.
  bool (*waitForHolder)(void* context, uint32_t ms);
  // Lets go of the opened mutex: this copy does not run.
  void (*close)(void* context);
  void (*trace)(const char* line);
};

// True when this copy runs; a copy started to take over (the restart as
// administrator) first waits, kTakeOverWaitMs at most, for the copy before it
// to end. A mutex this copy holds on true is kept until the process ends.
bool DecideOneCopy(const OneCopySystem& system, bool startedToTakeOver);

}  // namespace velmora::runtime
