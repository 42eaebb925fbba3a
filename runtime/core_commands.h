// Entry 3: the core commands, by number (contract/commands.h).
#pragma once

#include <cstdint>

#include "runtime/arg_list.h"

namespace velmora::runtime {

int64_t RunCoreCommand(int32_t command, const ArgList& args);

}  // namespace velmora::runtime
