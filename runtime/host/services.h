// The helper's own services (its settings, the record of the user's input,
// the picture folder, the game's window and the desktop, one copy, the
// plug-in's registration, the toggle sound) sit above the host: the host
// knows them by these two routines alone, which runtime/services.cpp defines
// over them.
#pragma once

#include <cstdint>

#include "runtime/host/arg_list.h"

namespace velmora::runtime {

// Answers a core command the host does not answer itself; ends the program
// with kErrorUnknownCommand for a number no service answers.
int64_t RunServiceCommand(int32_t command, const ArgList& args);

// At program end, after the application's end routine: what the services
// still owe (the settings saved, for a bounded time).
void EndServices();

}  // namespace velmora::runtime
