// A full image written and read back, and the written bytes checked against
// the container layout by walking them by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "app_image/image.h"
#include "tests/app_image/samples.h"

namespace velmora::app_image {
namespace {

std::string SegmentName(const std::vector<uint8_t>& b, size_t header) {
  return std::string(reinterpret_cast<const char*>(b.data() + header + 0x0C));
}

// Writes `model`, and expects reading to give the model back and writing
// that to give the same bytes; returns the bytes.
std::vector<uint8_t> ExpectRoundTrip(const Image& model) {
  std::vector<uint8_t> bytes = Write(model);
  auto read = Read(bytes);
  EXPECT_TRUE(read) << read.error.what << " at " << read.error.where;
  if (read) {
    EXPECT_EQ(*read, model);
    EXPECT_EQ(Write(*read), bytes);
  }
  return bytes;
}

TEST(ImageRoundTrip, ReadGivesBackTheModelAndWriteGivesBackTheBytes) { ExpectRoundTrip(samples::SampleImage()); }

TEST(ImageRoundTrip, WrittenBytesFollowTheContainerLayout) {
  Image model = samples::SampleImage();
  std::vector<uint8_t> b = Write(model);
  std::vector<Placement> layout = Layout(model);
  ASSERT_EQ(layout.size(), 6u);

  EXPECT_EQ(std::memcmp(b.data(), "WJ\0\0", 4), 0);
  for (size_t i = 4; i < 0x24; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(base::U32At(b, 0x28), 1u);
  EXPECT_EQ(base::U32At(b, 0x2C), 3u);
  EXPECT_EQ(base::U32At(b, 0x30), 0u);
  EXPECT_EQ(base::U32At(b, 0x34), 0x4BF29u);
  EXPECT_EQ(base::U32At(b, 0x38), 33u);
  EXPECT_EQ(base::U32At(b, 0x3C), model.entryOffset);
  // The library list starts right after the two 33-entry tables and the
  // chain right after the list, at the original image's 0x7F2.
  EXPECT_EQ(base::U32At(b, 0x58 + 4 * samples::kUser32Command), model.dllLibraryOffsets[samples::kUser32Command]);
  EXPECT_EQ(base::U32At(b, 0x58 + 4 * 33), model.dllFunctionOffsets[0]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 0x160), 6), "krnln\r");
  EXPECT_EQ(base::U32At(b, 0x24), 0x7F2u);
  EXPECT_EQ(b[0x7F1], 0);
  EXPECT_EQ(b[0x7F0], 0);

  // Walk the chain as the runtime does.
  const char* names[] = {"const", "form", "help", "code", "var", "@reloc1"};
  size_t at = base::U32At(b, 0x24);
  for (size_t i = 0; i < 6; ++i) {
    const Segment& segment = model.segments[i];
    ASSERT_EQ(at, layout[i].header) << names[i];
    EXPECT_EQ(SegmentName(b, at), names[i]);
    EXPECT_EQ(base::U32At(b, at), 0x38 + 4 * segment.fixups.size());
    EXPECT_EQ(base::U32At(b, at + 0x08), segment.flags);
    EXPECT_EQ(base::U32At(b, at + 0x24), segment.memorySize);
    EXPECT_EQ(base::U32At(b, at + 0x30), segment.fixups.size());
    if (segment.flags == kZeroFilled) {
      EXPECT_EQ(base::U32At(b, at + 0x28), 0u);
      EXPECT_EQ(base::U32At(b, at + 0x2C), kNothingStored);
      EXPECT_EQ(layout[i].data, kNothingStored);
    } else {
      EXPECT_EQ(base::U32At(b, at + 0x28), segment.memorySize);
      EXPECT_EQ(base::U32At(b, at + 0x2C), at + base::U32At(b, at));  // data directly after the header
      EXPECT_EQ(layout[i].data, at + base::U32At(b, at));
      EXPECT_EQ(std::memcmp(b.data() + layout[i].data, segment.data.data(), segment.data.size()), 0);
    }
    if (i < 5) EXPECT_EQ(base::U32At(b, 0x40 + 4 * i), at) << "header offset of " << names[i];
    at = base::U32At(b, at + 4);
  }
  EXPECT_EQ(at, kEndOfChain);
  EXPECT_EQ(base::U32At(b, 0x54), layout[0].header);  // DLL names live in the constant data

  const Segment& code = model.segments[3];
  for (size_t i = 0; i < code.fixups.size(); ++i)
    EXPECT_EQ(base::U32At(b, layout[3].header + 0x38 + 4 * i), code.fixups[i].offset * 8 + uint32_t(code.fixups[i].kind));
  // The tail follows the last segment's data.
  size_t end = layout[5].data + model.segments[5].data.size();
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + end, b.end()), model.tail);
}

TEST(ImageRoundTrip, ChainStartBeyondTheListIsKeptWithZeroFill) {
  Image model = samples::SampleImage();
  model.chainStart = 0x800;
  model.entryOffset = Layout(model)[3].data + 4;
  const std::vector<uint8_t> bytes = ExpectRoundTrip(model);
  EXPECT_EQ(base::U32At(bytes, 0x24), 0x800u);
  for (size_t i = 0x7F2; i < 0x800; ++i) EXPECT_EQ(bytes[i], 0) << i;

  // A chain start inside the list cannot be honoured: the chain follows the
  // list, and reading gives 0, the canonical "directly after the list".
  model.chainStart = 0x100;
  model.entryOffset = Layout(model)[3].data;
  auto inside = Read(Write(model));
  ASSERT_TRUE(inside) << inside.error.what;
  EXPECT_EQ(inside->chainStart, 0u);
}

TEST(ImageRoundTrip, EmptyStoredSegmentAndNoTailRoundTrip) {
  Image model = samples::SampleImage();
  model.segments[2].data.clear();  // "help" stored with no bytes
  model.segments[2].memorySize = 0;
  model.segments[1].reserved = 0xABCD;
  model.tail.clear();
  model.runtimeValues = {7, 8, 9, 10};
  model.entryOffset = Layout(model)[3].data;
  ExpectRoundTrip(model);
}

TEST(ImageRoundTrip, ResolvesDllCommandNames) {
  auto commands = DllCommands(samples::SampleImage());
  ASSERT_TRUE(commands) << commands.error.what;
  ASSERT_EQ(commands->size(), 33u);
  for (size_t i = 0; i < commands->size(); ++i) {
    EXPECT_EQ((*commands)[i].function, samples::DllFunctionNames()[i]);
    EXPECT_EQ((*commands)[i].library, i == samples::kUser32Command ? "user32" : "") << i;
  }
}

TEST(ImageRoundTrip, DllCommandNamesOutsideTheConstantDataAreErrors) {
  Image model = samples::SampleImage();
  const uint32_t size = uint32_t(model.segments[0].data.size());
  struct Case {
    bool library;
    uint32_t offset;
  };
  // Past the end, and the last byte (the final double has no NUL after it).
  for (Case c : {Case{true, size}, Case{false, 0xFFFFFFFF}, Case{false, size - 1}}) {
    Image broken = model;
    (c.library ? broken.dllLibraryOffsets : broken.dllFunctionOffsets)[5] = c.offset;
    auto commands = DllCommands(broken);
    EXPECT_FALSE(commands) << c.offset;
    EXPECT_EQ(commands.error.where, c.library ? 0x58 + 4 * 5 : 0x58 + 4 * (33 + 5));
  }
  Image uneven = model;
  uneven.dllFunctionOffsets.pop_back();
  EXPECT_FALSE(DllCommands(uneven));
}

TEST(ImageRoundTrip, FindLooksSegmentsUpByName) {
  Image model = samples::SampleImage();
  ASSERT_NE(model.Find("@reloc1"), nullptr);
  EXPECT_EQ(model.Find("@reloc1"), &model.segments[5]);
  EXPECT_EQ(model.Find("cod"), nullptr);
}

// ReadLocated tells where the entry lies within the code's data wherever the
// chain puts that data, so the runtime keeps no header offsets of its own.
TEST(ImageRoundTrip, ReadLocatedGivesTheEntryWithinTheCode) {
  for (const uint32_t chainStart : {0u, 0x800u, 0x1000u}) {
    for (const uint32_t entryInCode : {0u, 4u, 0x1A0u}) {
      Image model = samples::SampleImage();
      model.chainStart = chainStart;
      model.entryOffset = Layout(model)[3].data + entryInCode;
      auto located = ReadLocated(Write(model));
      ASSERT_TRUE(located) << located.error.what;
      EXPECT_EQ(located->entryInCode, entryInCode) << chainStart;
      EXPECT_EQ(located->image, model) << chainStart;
    }
  }
  // The code's data moved to the end of the image, where no writer puts it:
  // the entry is still found within the code, not where Layout would say.
  Image model = samples::SampleImage();
  const std::vector<Placement> layout = Layout(model);
  model.entryOffset = layout[3].data + 4;
  std::vector<uint8_t> bytes = Write(model);
  const std::vector<uint8_t>& code = model.segments[3].data;
  const auto movedTo = static_cast<uint32_t>(bytes.size());
  bytes.insert(bytes.end(), code.begin(), code.end());
  base::StoreU32(&bytes[layout[3].header + 0x2C], movedTo);
  base::StoreU32(&bytes[0x3C], movedTo + 4);
  auto moved = ReadLocated(bytes);
  ASSERT_TRUE(moved) << moved.error.what << " at " << moved.error.where;
  EXPECT_EQ(moved->entryInCode, 4u);
  EXPECT_EQ(moved->image.segments[3].data, code);
}

}  // namespace
}  // namespace velmora::app_image
