// The monitors and their work areas for the application's window placement
// (core command kCoreDisplayAreas).
#pragma once

#include <cstdint>

#include "contract/display_areas.h"

namespace velmora::runtime {

// Fills `areas` with the monitors the system knows now, the primary one
// first, and returns how many; at most kMaxDisplayAreas.
int32_t ReadDisplayAreas(DisplayAreas& areas);

}  // namespace velmora::runtime
