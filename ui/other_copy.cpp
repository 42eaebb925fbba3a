#include "ui/other_copy.h"

#include "contract/window_class.h"
#include "platform/text_match.h"
#include "game/window_lookup.h"
#include "platform/runtime.h"

namespace velmora {

bool AnotherCopyRuns() { return rt::Core(kCoreAnotherCopyRuns) != 0; }

// This copy has no window yet: every window of the helper's class belongs
// to the other copy, the first one listed (the top of the z-order) being
// the one the user saw last.
void BringOtherCopyForward() {
  List<WindowEntry>* windows = nullptr;
  const int32_t count = ListVisibleWindows(windows);
  int32_t found = 0;
  for (int32_t i = 0; i < count && found == 0; ++i) {
    const WindowEntry& entry = windows->items[i];
    if (TextsEqual(entry.className, kTopWindowClassName)) found = entry.window;
  }
  FreeWindowList(windows);
  if (found != 0) rt::Core(kCoreShowWindowInFront, rt::IntArg(found));
}

}  // namespace velmora
