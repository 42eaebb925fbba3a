// The 1 ms system timer resolution asked for while the program runs, through
// winmm.dll loaded by its full path in the system folder.
#pragma once

namespace velmora::runtime {

// True when the resolution was raised; RestoreTimerResolution undoes it.
bool RaiseTimerResolution();
void RestoreTimerResolution();

}  // namespace velmora::runtime
