// The settings a user tunes in a mode window, kept per user by the runtime
// (core commands kCoreReadSetting and kCoreWriteSetting): the "延时:" text
// and the hitting choice ("自动打P" or "手动打P") of each edition, and the
// place the user moved its window to.
#pragma once

#include "state/mode_window.h"

namespace velmora {

// At the window's creation, after the runtime has given its controls their
// described values: the kept text and choice, where there are any.
void RestoreSettings(const ModeWindow& window);

// The changed event of the delay box and the clicks on the radio boxes.
void SaveDelay(const ModeWindow& window);
void SaveBeatChoice(const ModeWindow& window);

// The top-left corner the user last dragged the edition's window to, kept
// as "x,y"; false when none is kept or the text is not two integers.
bool KeptPlace(Mode mode, Point& place);
void SavePlace(Mode mode, Point place);

}  // namespace velmora
