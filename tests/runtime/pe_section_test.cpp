/*
 * Checks SectionContaining against synthetic PE headers laid out as in a mapped module. Headers
 * writes only what the lookup reads: the MZ mark, the PE header offset at 0x3C, the section count,
 * the optional header's size and magic, the image size and each section's virtual size, virtual
 * address and raw size.
 */
#include "runtime/host/pe_section.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"

namespace velmora::runtime {
namespace {

struct Section {
  uint32_t virtualSize, virtualAddress, rawSize;
};

// Headers of a mapped module: DOS header, PE signature, file header, an
// optional header of `optionalSize` bytes, then the section table.
std::vector<uint8_t> Headers(std::vector<Section> sections, uint32_t imageSize, uint16_t magic = 0x20B,
                             uint16_t optionalSize = 240) {
  // The PE header starts at 0x80; 24 bytes of signature and file header precede the optional
  // header, and each section entry is 40 bytes.
  std::vector<uint8_t> h(0x80 + 24 + optionalSize + 40 * sections.size());
  h[0] = 'M';
  h[1] = 'Z';
  base::StoreU32(&h[0x3C], 0x80);
  base::StoreU32(&h[0x80], 0x4550);
  h[0x86] = static_cast<uint8_t>(sections.size());
  h[0x94] = static_cast<uint8_t>(optionalSize);
  base::StoreU16(&h[0x98], magic);
  // Offset 56 into the optional header is the image size in both the 0x10B and 0x20B layouts.
  base::StoreU32(&h[0x98 + 56], imageSize);
  for (size_t i = 0; i < sections.size(); ++i) {
    uint8_t* entry = &h[0x98 + optionalSize + 40 * i];
    base::StoreU32(entry + 8, sections[i].virtualSize);
    base::StoreU32(entry + 12, sections[i].virtualAddress);
    base::StoreU32(entry + 16, sections[i].rawSize);
  }
  return h;
}

TEST(SectionContaining, FindsTheSectionAndItsEnd) {
  const auto h = Headers({{0x240, 0x1000, 0x400}, {0xB0, 0x2000, 0x200}, {0x2D400, 0x3000, 0x2D400}}, 0x40000);
  const auto data = SectionContaining(h, 0x3000);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->begin, 0x3000u);
  // The end is virtual address plus virtual size, 0x3000 + 0x2D400, not the raw size; the first
  // section ends at 0x1240 even though its raw size is 0x400.
  EXPECT_EQ(data->end, 0x30400u);
  EXPECT_EQ(SectionContaining(h, 0x3010)->end, 0x30400u);
  EXPECT_EQ(SectionContaining(h, 0x1000)->end, 0x1240u);
  // The range is half-open, so the first byte past the last section belongs to none.
  EXPECT_FALSE(SectionContaining(h, 0x30400));  // one past the end
  EXPECT_FALSE(SectionContaining(h, 0x500));    // the headers
}

TEST(SectionContaining, CapsTheEndAtTheImageSize) {
  // 0x1000 + 0x10000 would pass the 0x3000 image size, so the end is cut there.
  const auto h = Headers({{0x10000, 0x1000, 0}}, 0x3000, 0x10B, 224);
  EXPECT_EQ(SectionContaining(h, 0x1000)->end, 0x3000u);
  EXPECT_FALSE(SectionContaining(h, 0x4000));
}

TEST(SectionContaining, RejectsMalformedHeaders) {
  const auto good = Headers({{0x100, 0x1000, 0x200}}, 0x2000);
  ASSERT_TRUE(SectionContaining(good, 0x1000));
  auto noMz = good;
  noMz[0] = 'X';
  EXPECT_FALSE(SectionContaining(noMz, 0x1000));
  auto farPe = good;
  // The PE header cannot be found at an offset this close to 2^32.
  base::StoreU32(&farPe[0x3C], 0xFFFFFFF0);
  EXPECT_FALSE(SectionContaining(farPe, 0x1000));
  auto badMagic = good;
  badMagic[0x98] = 0x77;
  EXPECT_FALSE(SectionContaining(badMagic, 0x1000));
  auto manySections = good;
  manySections[0x86] = 200;  // the table runs past the headers
  EXPECT_FALSE(SectionContaining(manySections, 0x5000));
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 0x90);
  // 0x90 bytes end before the optional header, which starts at 0x98.
  EXPECT_FALSE(SectionContaining(cut, 0x1000));
}

}  // namespace
}  // namespace velmora::runtime
