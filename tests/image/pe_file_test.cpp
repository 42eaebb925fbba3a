// Finding a section's stored bytes in a PE file.
#include "image/pe_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/bytes.h"

namespace velmora::image {
namespace {

constexpr uint32_t kPe = 0x80;
constexpr uint32_t kTable = kPe + 24 + 240;

// A 64-bit PE file with the sections ".text" and ".data", each 0x20 bytes
// stored at 0x200 and 0x220; the ".data" bytes count up from 0.
std::vector<uint8_t> File() {
  std::vector<uint8_t> file(0x240);
  file[0] = 'M';
  file[1] = 'Z';
  StoreU32(&file[0x3C], kPe);
  StoreU32(&file[kPe], 0x4550);
  file[kPe + 6] = 2;
  file[kPe + 20] = 240;
  file[kPe + 24] = 0x0B;
  file[kPe + 25] = 0x02;
  StoreU32(&file[kPe + 24 + 56], 0x3000);
  const char* names[] = {".text", ".data"};
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t* entry = &file[kTable + 40 * i];
    std::memcpy(entry, names[i], std::strlen(names[i]));
    StoreU32(entry + 8, 0x20);
    StoreU32(entry + 12, 0x1000 * (i + 1));
    StoreU32(entry + 16, 0x20);
    StoreU32(entry + 20, 0x200 + 0x20 * i);
    StoreU32(entry + 36, 0xC0000040 + i);
  }
  for (uint32_t i = 0; i < 0x20; ++i) file[0x220 + i] = static_cast<uint8_t>(i);
  return file;
}

TEST(FindPeSection, GivesTheNamedSectionsStoredBytes) {
  const std::vector<uint8_t> file = File();
  const auto data = FindPeSection(file, ".data");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->index, 2);
  EXPECT_EQ(data->characteristics, 0xC0000041u);
  ASSERT_EQ(data->data.size(), 0x20u);
  EXPECT_EQ(data->data.data(), file.data() + 0x220);
  EXPECT_FALSE(FindPeSection(file, ".rsrc"));
  EXPECT_FALSE(FindPeSection(file, ".dat"));
}

TEST(FindPeSection, RefusesSectionsStoredPastTheEndAndCutFiles) {
  std::vector<uint8_t> pastEnd = File();
  StoreU32(&pastEnd[kTable + 40 + 16], 0x21);  // one byte more than the file holds
  EXPECT_FALSE(FindPeSection(pastEnd, ".data"));
  std::vector<uint8_t> farOffset = File();
  StoreU32(&farOffset[kTable + 40 + 20], 0xFFFFFFF0);
  EXPECT_FALSE(FindPeSection(farOffset, ".data"));
  const std::vector<uint8_t> file = File();
  for (size_t length = 0; length < kTable + 80; ++length) {
    EXPECT_FALSE(FindPeSection(std::span(file).first(length), ".data")) << length;
  }
}

}  // namespace
}  // namespace velmora::image
