// Finding a section's stored bytes in a PE file.
#include "app_image/pe_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "tests/app_image/samples.h"

namespace velmora::app_image {
namespace {

// Offsets below are relative to the PE signature, as in the PE format: +6 is the section count,
// +20 the optional header size and +24 its magic.
constexpr uint32_t kPe = samples::kSamplePeHeader;
constexpr uint32_t kTable = samples::kSamplePeSectionTable;

TEST(FindPeSection, GivesTheNamedSectionsStoredBytes) {
  const std::vector<uint8_t> file = samples::SamplePe();
  const auto data = FindPeSection(file, ".data");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->index, 2);
  EXPECT_EQ(data->characteristics, 0xC0000041u);
  ASSERT_EQ(data->data.size(), 0x20u);
  // The section bytes are a view into the file itself, at raw pointer 0x200 + 0x20 = 0x220.
  EXPECT_EQ(data->data.data(), file.data() + 0x220);
  EXPECT_FALSE(FindPeSection(file, ".rsrc"));
  // ".dat" is a prefix of ".data" and must not match, so names are compared whole.
  EXPECT_FALSE(FindPeSection(file, ".dat"));
}

TEST(FindPeSection, RefusesMalformedFilesNamingTheFieldAndOffset) {
  struct Case {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    const char* what;
    uint64_t where;
  };
  // Each case spoils one field of a fresh sample and expects the offset of the field blamed.
  // Setting byte kPe + 21 to 0x10 turns the optional header size 0xF0 into 0x10F0, which puts the
  // section table at kPe + 24 + 0x10F0, beyond the 0x240-byte file. A raw size of 0x21 at pointer
  // 0x220 ends at 0x241, one byte past the end. 0xFFFFFFF0 plus 0x20 exceeds 32 bits and must
  // still be refused.
  const Case cases[] = {
      {"no MZ", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "no MZ signature", 0},
      {"PE offset past the end", [](std::vector<uint8_t>& f) { base::StoreU32(&f[0x3C], 0x10000); }, "no PE signature",
       0x10000},
      {"no PE signature", [](std::vector<uint8_t>& f) { f[kPe + 1] = 'Q'; }, "no PE signature", kPe},
      {"optional header too short", [](std::vector<uint8_t>& f) { f[kPe + 20] = 59; }, "too short", kPe + 20},
      {"optional header magic", [](std::vector<uint8_t>& f) { f[kPe + 25] = 0x03; }, "neither 32- nor 64-bit",
       kPe + 24},
      {"section table past the end", [](std::vector<uint8_t>& f) { f[kPe + 21] = 0x10; },
       "section table lies past the end", kPe + 24 + 0x10F0},
      {"more sections than the file holds", [](std::vector<uint8_t>& f) { f[kPe + 7] = 1; },  // 258
       "section table runs past the end", kTable + 40 * 4},
      {"stored one byte past the end", [](std::vector<uint8_t>& f) { base::StoreU32(&f[kTable + 40 + 16], 0x21); },
       "stored past the end", kTable + 40 + 20},
      {"stored far past the end", [](std::vector<uint8_t>& f) { base::StoreU32(&f[kTable + 40 + 20], 0xFFFFFFF0); },
       "stored past the end", kTable + 40 + 20},
      {"no such section", [](std::vector<uint8_t>& f) { f[kTable + 40 + 1] = 'x'; }, "no section named .data", kTable},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = samples::SamplePe();
    c.spoil(file);
    const auto found = FindPeSection(file, ".data");
    ASSERT_FALSE(found) << c.name;
    EXPECT_NE(found.error.what.find(c.what), std::string::npos) << c.name << ": " << found.error.what;
    EXPECT_EQ(found.error.where, c.where) << c.name << ": " << found.error.what;
  }
}

TEST(FindPeSection, RefusesEveryCutFileInsideItsBounds) {
  const std::vector<uint8_t> file = samples::SamplePe();
  // Every prefix that ends before the second section entry is complete (kTable + 80) must fail,
  // with a reason and with an offset below that bound.
  for (size_t length = 0; length < kTable + 80; ++length) {
    const auto found = FindPeSection(std::span(file).first(length), ".data");
    ASSERT_FALSE(found) << length;
    EXPECT_LT(found.error.where, kTable + 80) << length << ": " << found.error.what;
    EXPECT_FALSE(found.error.what.empty()) << length;
  }
}

}  // namespace
}  // namespace velmora::app_image
