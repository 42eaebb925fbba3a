// Entry 3: the core commands, by number (contract/commands.h).
#pragma once

#include <cstdint>

#include "runtime/host/arg_list.h"

namespace velmora::runtime {

int64_t RunCoreCommand(int32_t command, const ArgList& args);

// What a command hands back: a block or text by its address, a truth as 1
// or 0. A negative time argument counts as none.
inline int64_t Address(const void* block) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(block)); }
inline int64_t Truth(bool value) { return value ? 1 : 0; }
inline uint32_t Milliseconds(int32_t ms) { return ms < 0 ? 0 : static_cast<uint32_t>(ms); }

}  // namespace velmora::runtime
