// Starting the helper again as administrator, through the system's own
// elevation prompt: what the user can do when the game runs elevated.
#pragma once

namespace velmora::runtime {

// Starts this executable again with the verb "runas", to take over from
// this copy (runtime/instance/one_copy.h), and waits for the prompt's answer; true
// when the new process started (the user said yes). Off the user-interface
// thread: the prompt can stay open as long as the user leaves it.
bool RunAsAdministrator();

}  // namespace velmora::runtime
