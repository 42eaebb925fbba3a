/*
 * Runs the hold watcher until the F3 toggle reads off. Each pass reads the red of the hold point,
 * placed from the game window's stored top-left corner. Red exactly 0 raises autoStartHold and
 * pauses a second; any other red clears the flag and pauses kProbeSpacingMs.
 */
#include "dance/hold_watcher.h"

#include "game/pixel_probe.h"
#include "game/screen_coordinate.h"
#include "game/watched_places.h"
#include "timing/precise_wait.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

constexpr int32_t kHoldPauseMs = 1000;

}  // namespace

void HoldWatcher(const ModeWindow& window) {
  const uint32_t toggle = window.ids.autoStartToggle;
  while (SwitchOn(window, toggle)) {
    const Point corner = LoadLeftTop(*window.state.gameRect);
    if (ProbeRed(ScreenCoordinate(corner.x, place::kHoldPoint.x), ScreenCoordinate(corner.y, place::kHoldPoint.y)) == 0) {
      window.state.autoStartHold.store(1);
      // This pause ends early once the toggle turns off, and the loop then returns with the flag
      // still at 1.
      if (!PreciseWaitWhileOn(kHoldPauseMs, window, toggle)) break;
    } else {
      window.state.autoStartHold.store(0);
      rt::Core(kCorePause, rt::IntArg(kProbeSpacingMs));
    }
  }
}

uint32_t VELMORA_CALLBACK HoldWatcherThread(void* argument) {
  HoldWatcher(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
