// A second start of the helper while one runs: the first copy's window is
// brought forward instead.
#pragma once

namespace velmora {

// True when another copy of the helper runs in the session; false when this
// is the one (the runtime keeps the claim until the process ends).
bool AnotherCopyRuns();

// Brings forward the other copy's window the user saw last (the highest of
// its windows: its open mode window or its start window), restored when
// minimised. Nothing when none shows.
void BringOtherCopyForward();

}  // namespace velmora
