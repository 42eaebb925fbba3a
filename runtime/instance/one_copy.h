// One copy of the helper per logon session: two copies would both poll the
// hotkeys (one press, two switches, two key streams to the game), share the
// picture folder (one switching off deletes the other's pictures) and
// overwrite each other's settings.
#pragma once

namespace velmora::runtime {

// The argument a copy that hands over (the restart as administrator) gives
// the copy it starts.
inline constexpr wchar_t kTakeOverArgument[] = L"/take-over";

// How long a copy started to take over waits for the one before it to end.
inline constexpr unsigned kTakeOverWaitMs = 10000;

// On the user-interface thread, once, before any window: takes the
// session's one-copy mutex (Local\) and keeps it until the process ends.
// False when another copy holds it; a copy started with kTakeOverArgument
// first waits (kTakeOverWaitMs at most) for that copy to end.
bool ClaimOneCopy();

}  // namespace velmora::runtime
