/*
 * Reads and builds the application's array and byte blocks through ByteCursor, which checks every
 * read against the block's span. A malformed header therefore gives false or nothing instead of a
 * read past the block.
 */
#include "runtime/host/core_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytes.h"

namespace velmora::runtime {

bool SortIntegers(std::span<uint8_t> block) {
  base::ByteCursor cursor(block);
  uint32_t dimensions = 0;
  // Each dimension size takes 4 bytes, so the count must fit in what remains; this is why the loop
  // may read the sizes without checking.
  if (!cursor.U32(dimensions) || dimensions > cursor.Remaining() / 4) return false;
  // A block with no dimensions holds no elements and is left as it is.
  uint64_t count = dimensions == 0 ? 0 : 1;
  for (uint32_t i = 0; i < dimensions; ++i) {
    uint32_t size = 0;
    cursor.U32(size);
    count *= size;
    // Sizes 3 and 4 give 12 elements, which need 48 bytes after the sizes. Because count is at
    // most the block length before each multiply by a 32-bit size, the product stays well inside
    // 64 bits.
    if (count > block.size()) return false;  // also keeps the product from overflowing
  }
  if (count > cursor.Remaining() / 4) return false;
  // The elements start right after the bytes the cursor has consumed.
  uint8_t* first = block.data() + (block.size() - cursor.Remaining());
  // The elements need not be aligned inside the block, so sort copies.
  std::vector<int32_t> values(count);
  if (count != 0) std::memcpy(values.data(), first, count * 4);
  std::sort(values.begin(), values.end());
  if (count != 0) std::memcpy(first, values.data(), count * 4);
  return true;
}

void* IntegerToBlock(int32_t value, Allocate allocate) {
  // Layout: 1 marks a byte block, 4 is its length, then the value follows; 12 bytes in all.
  auto* block = static_cast<uint8_t*>(allocate(12));
  base::StoreU32(block, 1);
  base::StoreU32(block + 4, 4);
  base::StoreU32(block + 8, static_cast<uint32_t>(value));
  return block;
}

std::optional<std::span<const uint8_t>> BlockBytes(std::span<const uint8_t> block) {
  base::ByteCursor cursor(block);
  uint32_t one = 0;
  std::span<const uint8_t> bytes;
  // The leading word must be 1; Counted then takes the length and the bytes it names.
  if (!cursor.U32(one) || one != 1 || !cursor.Counted(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace velmora::runtime
