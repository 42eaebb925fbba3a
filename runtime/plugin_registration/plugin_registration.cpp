#include "runtime/plugin_registration/plugin_registration.h"

#include "runtime/text_and_folders/executable_folder.h"
#include "runtime/text_and_folders/system_folder.h"
#include "runtime/host/files.h"
#include "runtime/plugin_registration/registration_command.h"
#include "runtime/host/trace.h"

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
