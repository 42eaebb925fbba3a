// The 1 ms system timer resolution asked for while the program runs, and the
// millisecond clock, through winmm.dll loaded by its full path in the system
// folder.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// True when the resolution was raised; RestoreTimerResolution undoes it.
// The process also asks to keep that resolution while its windows are
// hidden or covered (Windows 11 would otherwise ignore it then).
bool RaiseTimerResolution();
void RestoreTimerResolution();

// Milliseconds since the system started, exact to 1 ms (timeGetTime):
// GetTickCount moves in 15.6 ms steps, too coarse for a 50 ms key grid. Falls
// back to GetTickCount when winmm.dll cannot be loaded.
uint32_t MillisecondTicks();

}  // namespace velmora::runtime
