// The addresses of the thirteen entries, in entry order: on i686 the image's
// thunks jump through this table, on x86_64 it is copied into the image's
// own slots.
#pragma once

#include "contract/entries.h"

namespace velmora::runtime {

using EntryAddress = void (*)();
extern const EntryAddress kEntryTable[kEntryCount];

}  // namespace velmora::runtime
