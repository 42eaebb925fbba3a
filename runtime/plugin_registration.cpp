#include "runtime/plugin_registration.h"

#include "runtime/common/executable_folder.h"
#include "runtime/common/system_folder.h"
#include "runtime/files.h"
#include "runtime/registration_command.h"
#include "runtime/trace.h"

namespace velmora::runtime {

bool StartPluginRegistration() {
  const ProgramStart start = RegistrationCommand(SystemFolder(), ExecutableFolder());
  if (start.program.empty()) {
    Trace("register: no folder, nothing started");
    return false;
  }
  TraceWide(L"register: " + start.commandLine);
  return StartProgram(start.program, start.commandLine);
}

}  // namespace velmora::runtime
