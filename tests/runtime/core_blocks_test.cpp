/*
 * Exercises the integer-array and byte-block helpers on hand-built little-endian blocks.
 * ArrayBlock writes a dimension count, one 32-bit size per dimension and then the elements.
 * Elements reads the elements back from a given header length, so the tests can check
 * SortIntegers, which sorts in place. The byte-block tests use blocks made of a 1 mark, a 32-bit
 * length and then the bytes, and check that BlockBytes gives the bytes only when both mark and
 * length fit.
 */
#include "runtime/host/core_blocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/bytes.h"

namespace velmora::runtime {
namespace {

// Negative values are stored as their 32-bit two's-complement patterns; with n sizes the elements
// start at offset 4 + 4n, so one dimension gives an 8-byte header.
std::vector<uint8_t> ArrayBlock(std::vector<uint32_t> sizes, std::vector<int32_t> values) {
  std::vector<uint8_t> out;
  base::AppendU32(out, static_cast<uint32_t>(sizes.size()));
  for (uint32_t size : sizes) base::AppendU32(out, size);
  for (int32_t v : values) base::AppendU32(out, static_cast<uint32_t>(v));
  return out;
}

std::vector<int32_t> Elements(const std::vector<uint8_t>& block, size_t header) {
  std::vector<int32_t> out;
  // Stops once fewer than four bytes remain, so a trailing partial element is dropped rather than
  // read past the end.
  for (size_t at = header; at + 4 <= block.size(); at += 4) out.push_back(static_cast<int32_t>(base::LoadU32(&block[at])));
  return out;
}

TEST(SortIntegers, SortsEveryElementOfTheArray) {
  auto one = ArrayBlock({5}, {300, -2, 7, 0, 7});
  ASSERT_TRUE(SortIntegers(one));
  EXPECT_EQ(Elements(one, 8), (std::vector<int32_t>{-2, 0, 7, 7, 300}));
  auto two = ArrayBlock({2, 2}, {4, 3, 2, 1});
  ASSERT_TRUE(SortIntegers(two));
  // Two dimensions make a 12-byte header; the 2 by 2 array is sorted as one run of four values,
  // not row by row.
  EXPECT_EQ(Elements(two, 12), (std::vector<int32_t>{1, 2, 3, 4}));
  auto empty = ArrayBlock({0}, {});
  EXPECT_TRUE(SortIntegers(empty));
}

TEST(SortIntegers, RejectsArraysThatDoNotFitTheirBlock) {
  auto shortOne = ArrayBlock({4}, {3, 2, 1});                // one element missing
  EXPECT_FALSE(SortIntegers(shortOne));
  EXPECT_EQ(Elements(shortOne, 8), (std::vector<int32_t>{3, 2, 1}));  // untouched
  // 0x10000 cubed is 2^48, so the element count cannot be held in 32 bits and must not be taken
  // modulo 2^32.
  auto huge = ArrayBlock({0x10000, 0x10000, 0x10000}, {1});  // the product overflows 32 bits
  EXPECT_FALSE(SortIntegers(huge));
  auto noSizes = ArrayBlock({}, {});
  noSizes[0] = 9;                                            // nine dimensions, none stored
  EXPECT_FALSE(SortIntegers(noSizes));
  std::vector<uint8_t> tiny{1, 0};
  EXPECT_FALSE(SortIntegers(tiny));
}

TEST(ByteBlocks, IntegerToBlockReadsBackAsItsFourBytes) {
  void* block = IntegerToBlock(-2, [](size_t size) { return std::calloc(1, size); });
  // 12 bytes: the 1 mark, the length 4 and the four bytes of -2.
  const auto bytes = BlockBytes({static_cast<const uint8_t*>(block), 12});
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  std::free(block);
}

TEST(ByteBlocks, MalformedBlocksGiveNothing) {
  std::vector<uint8_t> good{1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'};
  EXPECT_EQ(BlockBytes(good)->size(), 2u);
  auto wrongMark = good;
  wrongMark[0] = 2;
  EXPECT_FALSE(BlockBytes(wrongMark));
  auto tooLong = good;
  tooLong[4] = 3;
  EXPECT_FALSE(BlockBytes(tooLong));
  // Six bytes cannot even hold the 8-byte mark and length.
  EXPECT_FALSE(BlockBytes(std::span<const uint8_t>(good.data(), 6)));
}

}  // namespace
}  // namespace velmora::runtime
