// The shared little-endian writers against the byte order the formats fix,
// and the readers reading back what they wrote.
#include "base/little_endian_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::base {
namespace {

TEST(LittleEndianTest, WordsGoLowByteFirst) {
  const struct {
    uint32_t value;
    std::vector<uint8_t> bytes;
  } words32[] = {
      {0, {0, 0, 0, 0}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {0x80000001, {0x01, 0x00, 0x00, 0x80}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& w : words32) {
    std::vector<uint8_t> appended;
    AppendU32(appended, w.value);
    EXPECT_EQ(w.bytes, appended) << std::hex << w.value;
    std::vector<uint8_t> stored(4, 0xAA);
    StoreU32(stored.data(), w.value);
    EXPECT_EQ(w.bytes, stored) << std::hex << w.value;
    EXPECT_EQ(w.value, LoadU32(w.bytes.data())) << std::hex << w.value;
  }
  const struct {
    uint16_t value;
    std::vector<uint8_t> bytes;
  } words16[] = {{0, {0, 0}}, {0x1234, {0x34, 0x12}}, {0x8001, {0x01, 0x80}}, {0xFFFF, {0xFF, 0xFF}}};
  for (const auto& w : words16) {
    std::vector<uint8_t> appended;
    AppendU16(appended, w.value);
    EXPECT_EQ(w.bytes, appended) << std::hex << w.value;
    std::vector<uint8_t> stored(2, 0xAA);
    StoreU16(stored.data(), w.value);
    EXPECT_EQ(w.bytes, stored) << std::hex << w.value;
    EXPECT_EQ(w.value, LoadU16(w.bytes.data())) << std::hex << w.value;
  }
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

}  // namespace
}  // namespace velmora::base
