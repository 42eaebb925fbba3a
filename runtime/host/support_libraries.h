// Entry 2: the support libraries (automation object, threads, special
// functions), by library and command number (contract/commands.h).
#pragma once

#include <cstdint>

#include "runtime/host/arg_list.h"

namespace velmora::runtime {

int64_t RunLibraryCommand(int32_t library, int32_t command, const ArgList& args);

}  // namespace velmora::runtime
