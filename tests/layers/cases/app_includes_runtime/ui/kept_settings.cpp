#include "platform/runtime.h"
#include "runtime/host/core_commands.h"
