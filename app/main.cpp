// The application's entry: the runtime calls it once, on the main thread,
// after laying out the image.
#include "app/lifetime.h"
#include "platform/runtime.h"
#include "state/ids.h"
#include "ui/other_copy.h"

extern "C" void VelmoraMain() {
  using namespace velmora;
  // One copy per session: a second start brings the first one's window
  // forward and ends before it has a window or polls a key.
  if (AnotherCopyRuns()) {
    BringOtherCopyForward();
    velmora_entry_end();
    return;
  }
  InitGlobals();
  // Registered before any window exists, so every way of ending releases the state.
  rt::RegisterEndRoutine(&StopWorkersAndReleaseGlobals);
  rt::ShowStartWindow(ids::kStart.window);
  rt::RunMessageLoop();
  rt::EndProgram();
}
