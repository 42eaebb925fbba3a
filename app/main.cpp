// The application's entry: the runtime calls it once, on the main thread,
// after laying out the image.
#include "app/lifetime.h"
#include "platform/runtime.h"
#include "state/ids.h"

extern "C" void VelmoraMain() {
  using namespace velmora;
  InitGlobals();
  // Registered before any window exists, so every way of ending releases the state.
  rt::RegisterEndRoutine(&StopWorkersAndReleaseGlobals);
  rt::ShowStartWindow(ids::kStart.window);
  rt::RunMessageLoop();
  rt::EndProgram();
}
