// Starts the registration of the automation plug-in beside the executable
// (the system's regsvr32, both by full path) without waiting for it.
#pragma once

namespace velmora::runtime {

// False when nothing was started: no program or system folder, or the start
// failed. The command line goes to the trace.
bool StartPluginRegistration();

}  // namespace velmora::runtime
