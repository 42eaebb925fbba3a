// The shared little-endian writers against the byte order the formats fix,
// and the readers reading back what they wrote.
#include "base/little_endian_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora::base {
namespace {

// Appends, stores (over other bytes) and loads `value` as a word of
// bytes.size() bytes: 2 or 4.
void CheckWord(uint32_t value, const std::vector<uint8_t>& bytes) {
  const bool half = bytes.size() == 2;
  std::vector<uint8_t> appended;
  std::vector<uint8_t> stored(bytes.size(), 0xAA);
  if (half) {
    AppendU16(appended, static_cast<uint16_t>(value));
    StoreU16(stored.data(), static_cast<uint16_t>(value));
  } else {
    AppendU32(appended, value);
    StoreU32(stored.data(), value);
  }
  EXPECT_EQ(bytes, appended) << std::hex << value;
  EXPECT_EQ(bytes, stored) << std::hex << value;
  EXPECT_EQ(value, half ? LoadU16(bytes.data()) : LoadU32(bytes.data())) << std::hex << value;
}

TEST(LittleEndianTest, WordsGoLowByteFirst) {
  const struct {
    uint32_t value;
    std::vector<uint8_t> bytes;  // 4 bytes: a 32-bit word; 2: a 16-bit one
  } words[] = {
      {0, {0, 0, 0, 0}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {0x80000001, {0x01, 0x00, 0x00, 0x80}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0, {0, 0}},
      {0x1234, {0x34, 0x12}},
      {0x8001, {0x01, 0x80}},
      {0xFFFF, {0xFF, 0xFF}},
  };
  for (const auto& w : words) CheckWord(w.value, w.bytes);
}

TEST(LittleEndianTest, AppendingKeepsWhatIsThereAndStoringTouchesOnlyItsWord) {
  std::vector<uint8_t> out = {9};
  AppendU16(out, 0x0201);
  AppendU32(out, 0x06050403);
  AppendText(out, "AB");
  const uint8_t tail[] = {7, 8};
  AppendBytes(out, tail);
  EXPECT_EQ((std::vector<uint8_t>{9, 1, 2, 3, 4, 5, 6, 'A', 'B', 7, 8}), out);
  StoreU32(out.data() + 3, 0xDDCCBBAA);
  EXPECT_EQ((std::vector<uint8_t>{9, 1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 'A', 'B', 7, 8}), out);
}

// The checked stores write a word only where all of it lies inside, and
// never wrap around the end.
TEST(LittleEndianTest, CheckedStoresStayInside) {
  const struct {
    size_t at;
    int size;  // 2 or 4
    bool stored;
  } cases[] = {
      {0, 4, true},  {2, 4, true},  {3, 4, false}, {6, 4, false},  {SIZE_MAX - 1, 4, false},
      {4, 2, true},  {5, 2, false}, {6, 2, false}, {SIZE_MAX, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << ", " << c.size << " bytes");
    std::vector<uint8_t> bytes(6, 0xAA);
    std::vector<uint8_t> expected = bytes;
    if (c.size == 4) {
      StoreU32At(bytes, c.at, 0x04030201);
      if (c.stored) StoreU32(expected.data() + c.at, 0x04030201);
    } else {
      StoreU16At(bytes, c.at, 0x0201);
      if (c.stored) StoreU16(expected.data() + c.at, 0x0201);
    }
    EXPECT_EQ(bytes, expected);
  }
}

}  // namespace
}  // namespace velmora::base
