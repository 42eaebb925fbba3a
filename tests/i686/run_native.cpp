// RunToEnd for the natively linked application code.
#include "tests/fake/fake_runtime.h"
#include "tests/i686/run_to_end.h"

namespace velmora::i686 {

RoutineOutcome RunToEnd(void (*routine)()) {
  try {
    routine();
  } catch (const fake::ProgramEnded& end) {
    return {true, end.errorCode, 0};
  }
  return {};
}

}  // namespace velmora::i686
