// Stopping a window's workers at program end.
#pragma once

#include "state/mode_window.h"

namespace velmora {

// Stops every worker of the window and waits for them to leave (program end).
void StopAllWorkers(const ModeWindow& window);

}  // namespace velmora
