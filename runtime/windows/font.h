// The one font of all controls: one that shows Chinese.
#pragma once

#include "runtime/windows/handles.h"

namespace velmora::runtime::win {

// The first installed of the preferred faces; empty when none is installed
// (the caller then uses DEFAULT_GUI_FONT).
OwnedFont CreateUiFont();

}  // namespace velmora::runtime::win
