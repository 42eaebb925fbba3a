/*
 * Builds the table by expanding VELMORA_ENTRIES once, so each entry's address lands at its slot in
 * the macro's order, cast to one common pointer type.
 */
#include "runtime/host/entry_table.h"

#include "contract/entries.h"

namespace velmora::runtime {

const EntryAddress kEntryTable[kEntryCount] = {
#define VELMORA_ENTRY_ADDRESS(slot, name) reinterpret_cast<EntryAddress>(&velmora_entry_##name),
    VELMORA_ENTRIES(VELMORA_ENTRY_ADDRESS)
#undef VELMORA_ENTRY_ADDRESS
};

}  // namespace velmora::runtime
