// Handlers of StartWindow: the two edition buttons and the window's end.
#include "platform/runtime.h"
#include "state/ids.h"

namespace {

void OpenModeWindow(const velmora::ids::ModeWindowIds& ids) {
  using namespace velmora;
  rt::Library(kLibrarySpecial, kSpecialPause, rt::IntArg(500));
  rt::Core(kCoreCreateWindow, rt::WindowArg(ids.window, ids.windowUnit), rt::TruthArg(false));
}

}  // namespace

extern "C" void OpenHomeWindow() { OpenModeWindow(velmora::ids::kHome); }

extern "C" void OpenCafeWindow() { OpenModeWindow(velmora::ids::kCafe); }

// Closing the start window opens the brand's web site and ends the program.
extern "C" void StartWindowDestroyed() {
  using namespace velmora;
  constexpr int kShowNormal = 1;
  rt::Dll(kDllShellExecuteA, 0, "open", "iexplore.exe", ids::kSiteAddress, "", kShowNormal);
  velmora_entry_end();
}
