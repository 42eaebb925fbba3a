/*
 * Holds the addresses of the thirteen entry functions in one table, with slot i holding
 * velmora_entry_i.
 */
#include "runtime/entry_table.h"

#include "platform/entries.h"

namespace velmora::runtime {

// Slot i holds velmora_entry_i, so inserting or reordering here moves every later function to
// another slot.
const EntryAddress kEntryTable[13] = {
    reinterpret_cast<EntryAddress>(&velmora_entry_0),  reinterpret_cast<EntryAddress>(&velmora_entry_1),
    reinterpret_cast<EntryAddress>(&velmora_entry_2),  reinterpret_cast<EntryAddress>(&velmora_entry_3),
    reinterpret_cast<EntryAddress>(&velmora_entry_4),  reinterpret_cast<EntryAddress>(&velmora_entry_5),
    reinterpret_cast<EntryAddress>(&velmora_entry_6),  reinterpret_cast<EntryAddress>(&velmora_entry_7),
    reinterpret_cast<EntryAddress>(&velmora_entry_8),  reinterpret_cast<EntryAddress>(&velmora_entry_9),
    reinterpret_cast<EntryAddress>(&velmora_entry_10), reinterpret_cast<EntryAddress>(&velmora_entry_11),
    reinterpret_cast<EntryAddress>(&velmora_entry_12),
};

}  // namespace velmora::runtime
