// Sort keys of an arrow row. A find result holds one record "position,x,y"
// per match, records separated by "|". A match's key is the number written
// as its x followed by its position ("-5" and "2" give -52): sorting the
// keys ascending orders the row by x, and the key's last digit is the
// position again.
#pragma once

#include <cstdint>

#include "platform/list.h"

namespace velmora {

// Empties `keys` and appends the key of every well-formed record, in the
// order they stand. A record is skipped unless its first field is one digit
// 0 to 3 (a position in the four-picture list) and its second a decimal
// integer of at most eight digits; a third and further fields are ignored.
void CollectArrowKeys(const char* result, List<int32_t>& keys);

// The picture position a key ends in.
inline int32_t PositionOfKey(int32_t key) { return (key < 0 ? -key : key) % 10; }

}  // namespace velmora
