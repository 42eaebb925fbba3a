#include "runtime/instance/one_copy_claim.h"

#include "runtime/instance/one_copy.h"

namespace velmora::runtime {

bool DecideOneCopy(const OneCopySystem& system, bool startedToTakeOver) {
  switch (system.open(system.context)) {
    case CopyMutex::kCreated: return true;
    case CopyMutex::kRefused: system.trace("one copy: an elevated copy runs"); return false;
    case CopyMutex::kFailed: system.trace("one copy: no mutex"); return true;
    case CopyMutex::kExists: break;
  }
  // The copy before this one ends as soon as this one runs; its end leaves
  // the mutex to this wait.
  if (startedToTakeOver && system.waitForHolder(system.context, kTakeOverWaitMs)) {
    system.trace("one copy: taken over");
    return true;
  }
  system.trace("one copy: another copy runs");
  system.close(system.context);
  return false;
}

}  // namespace velmora::runtime
