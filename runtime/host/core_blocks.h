// Core commands on arrays and byte blocks, written without any Windows call.
// Every read of a block is checked against the bytes the block is known to
// span.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/host/core_text.h"

namespace velmora::runtime {

// Sorts the int32 elements of an array block ascending, in place. False when
// the header or the elements do not fit in `block`.
bool SortIntegers(std::span<uint8_t> block);

// A byte block holding the 4 little-endian bytes of `value`.
void* IntegerToBlock(int32_t value, Allocate allocate);

// The bytes of a byte block (32-bit 1, 32-bit length, bytes), or nothing
// when the block is malformed or does not fit in `block`.
std::optional<std::span<const uint8_t>> BlockBytes(std::span<const uint8_t> block);

}  // namespace velmora::runtime
