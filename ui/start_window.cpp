// Handlers of StartWindow: the two edition buttons and the window's end.
#include "platform/runtime.h"
#include "state/ids.h"

namespace {

void OpenModeWindow(const velmora::ids::ModeWindowIds& ids) {
  using namespace velmora;
  // The helper has always paused half a second here before the mode window
  // opens (the special-functions library's one call, a pause in our runtime);
  // kept so the start window's button press shows before the window appears.
  rt::Library(kLibrarySpecial, kSpecialPause, rt::IntArg(500));
  rt::Core(kCoreCreateWindow, rt::WindowArg(ids.window, ids.windowUnit), rt::TruthArg(false));
}

}  // namespace

extern "C" void OpenHomeWindow() { OpenModeWindow(velmora::ids::kHome); }

extern "C" void OpenCafeWindow() { OpenModeWindow(velmora::ids::kCafe); }

// Closing the start window opens the brand's web site and ends the program.
// The browser is named "iexplore.exe", as the helper always did: on the
// Windows it was made for that name is always found (the system's App Paths);
// the start-window end-to-end test puts a stand-in of that name in its way.
extern "C" void StartWindowDestroyed() {
  using namespace velmora;
  constexpr int kShowNormal = 1;
  rt::Dll(kDllShellExecuteA, 0, "open", "iexplore.exe", ids::kSiteAddress, "", kShowNormal);
  rt::EndProgram();
}
