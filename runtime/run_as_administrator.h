// Starting the helper again as administrator, through the system's own
// elevation prompt: what the user can do when the game runs elevated.
#pragma once

namespace velmora::runtime {

// Starts this executable again with the verb "runas" and waits for the
// prompt's answer; true when the new process started (the user said yes).
bool RunAsAdministrator();

}  // namespace velmora::runtime
