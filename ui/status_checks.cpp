#include "ui/status_checks.h"

#include "platform/runtime.h"
#include "state/globals.h"
#include "state/mode_window.h"
#include "status/game_status.h"
#include "status/status_line.h"
#include "ui/mode_window_place.h"

namespace velmora {

void StartStatusChecks() {
  if (globals.statusTimer.load() != 0) return;
  // Without a window the system picks the timer's id.
  globals.statusTimer.store(rt::Dll(kDllSetTimer, 0, 0, kStatusCheckPeriodMs, &CheckModeWindows));
}

// Once program end has begun the state may be going: nothing is looked at.
// The game found last is kept while it shows: a lookup afresh every second
// would cost more than every other read while F3 waits. The settings are
// saved on a thread of the runtime's; when that keeps failing both lines say
// so, until a save succeeds. An open window looks for the game even with every
// toggle off, to keep out from under it.
void CheckModeWindowsNow() {
  if (globals.ending.load() != 0) return;
  const uint32_t settings = rt::Core(kCoreSettingsUnsaved) != 0 ? kStatusSettingsUnsaved : 0;
  for (const Mode mode : {Mode::Home, Mode::Cafe}) {
    const ModeWindow window = WindowOf(mode);
    SetStatusFacts(window, kStatusSettingsUnsaved, settings);
    const bool open = IsOpen(window);
    if (open || AnyToggleOn(window)) CheckGame(window, GameLookup::kKeptWhileShown);
    KeepInSight(window);
  }
}

}  // namespace velmora

extern "C" void VELMORA_CALLBACK CheckModeWindows(void*, uint32_t, uintptr_t, uint32_t) {
  velmora::CheckModeWindowsNow();
}
