/*
 * Checks the text helpers, which hand out their results in blocks from an allocator callback.
 * TestAllocate zero-fills each block and records it in the list that `live` points at. The
 * CoreText fixture points `live` at its own vector in SetUp and frees every block in TearDown, so
 * allocating helpers may only be called inside CoreText tests. Split decodes SplitText's
 * one-dimensional array block: a dimension count, a piece count and then one native pointer per
 * piece.
 */
#include "runtime/host/core_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velmora::runtime {
namespace {

// Every block handed out is freed at the end of the test.
std::vector<void*>* live = nullptr;
// A plain function with no captures, so it reaches the fixture only through the global pointer and
// must only run while SetUp has set it.
void* TestAllocate(size_t size) {
  void* block = std::calloc(1, size);
  live->push_back(block);
  return block;
}

class CoreText : public ::testing::Test {
 protected:
  void SetUp() override { live = &blocks_; }
  void TearDown() override {
    for (void* block : blocks_) std::free(block);
    live = nullptr;
  }
  std::vector<std::string> Split(const char* text, const char* separator) {
    auto* block = static_cast<uint8_t*>(SplitText(text, separator, TestAllocate));
    uint32_t dimensions, count;
    // memcpy makes no assumption about the block's alignment; the pointers start at offset 8, so
    // on a 64-bit host piece i sits at 8 + 8i.
    std::memcpy(&dimensions, block, 4);
    std::memcpy(&count, block + 4, 4);
    EXPECT_EQ(dimensions, 1u);
    std::vector<std::string> pieces;
    for (uint32_t i = 0; i < count; ++i) {
      char* piece;
      std::memcpy(&piece, block + 8 + i * sizeof(char*), sizeof(char*));
      pieces.emplace_back(piece);
    }
    return pieces;
  }
  std::vector<void*> blocks_;
};

TEST_F(CoreText, SplitsAtEverySeparator) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Split("0,12,34|1,50,34", "|"), (V{"0,12,34", "1,50,34"}));
  // Adjacent and trailing separators each yield an empty piece, so three commas give four pieces.
  EXPECT_EQ(Split("a,,b,", ","), (V{"a", "", "b", ""}));
  EXPECT_EQ(Split("a<>b<>c", "<>"), (V{"a", "b", "c"}));
  // An empty separator leaves the text whole, while empty or null text gives zero pieces rather
  // than one empty piece.
  EXPECT_EQ(Split("abc", ""), (V{"abc"}));
  EXPECT_EQ(Split("abc", "|"), (V{"abc"}));
  EXPECT_EQ(Split("", "|"), V{});
  EXPECT_EQ(Split(nullptr, "|"), V{});
}

TEST(CoreNumbers, TextToNumberReadsLeadingDecimalsOnly) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"12", 12}, {"12ab", 12}, {"-3.5", -3.5}, {"+7", 7}, {"  42", 42}, {".5", 0.5},
               {"1e3", 1000}, {"abc", 0}, {"", 0}, {nullptr, 0}, {"inf", 0}, {"nan", 0},
               {"0x1A", 0}, {"-", 0}, {"1e999", 0}};
  // Leading spaces and a sign are accepted; hex, inf, nan, a lone sign and an out-of-range
  // exponent all read as 0 rather than as their strtod values.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << (c.text ? c.text : "null");
}

TEST_F(CoreText, NumberToTextReadsBackTheSameNumber) {
  EXPECT_STREQ(NumberToText(12, TestAllocate), "12");
  EXPECT_STREQ(NumberToText(-0.5, TestAllocate), "-0.5");
  EXPECT_STREQ(NumberToText(1234567, TestAllocate), "1234567");
  for (double value : {0.1, 1.0 / 3, 123.456, -98765.4321, 1e20}) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the text need only read back to a
    // nearby double.
    EXPECT_DOUBLE_EQ(TextToNumber(NumberToText(value, TestAllocate)), value);
  }
}

TEST_F(CoreText, RightTextCountsBytes) {
  EXPECT_STREQ(RightText("abcdef", 2, TestAllocate), "ef");
  EXPECT_STREQ(RightText("abc", 5, TestAllocate), "abc");
  EXPECT_STREQ(RightText("abc", 0, TestAllocate), "");
  // A negative count acts like zero.
  EXPECT_STREQ(RightText("abc", -1, TestAllocate), "");
  EXPECT_STREQ(RightText(nullptr, 3, TestAllocate), "");
}

TEST_F(CoreText, LowerCaseLeavesGbkCharactersAlone) {
  EXPECT_STREQ(LowerCaseText("GameApp.EXE", TestAllocate), "gameapp.exe");
  // "\xC4\x41": a GBK character whose trail byte is 'A'; it must not change.
  EXPECT_STREQ(LowerCaseText("X\xC4\x41Y", TestAllocate), "x\xC4\x41y");
  // A lead byte at the very end is kept as it is.
  EXPECT_STREQ(LowerCaseText("AB\xC4", TestAllocate), "ab\xC4");
}

TEST(CoreFind, FindsFromTheStartPosition) {
  const struct {
    const char* text;
    const char* searched;
    int32_t start;
    int32_t position;
  } cases[] = {{"GameApp.exe", "App", 1, 5}, {"abcabc", "abc", 2, 4}, {"abcabc", "abc", 0, 1},
               {"abcabc", "abc", -3, 1},     {"abc", "x", 1, -1},      {"abc", "", 1, -1},
               {"abc", "c", 3, 3},           {"abc", "c", 4, -1},      {nullptr, "a", 1, -1}};
  // Positions are 1-based and -1 means not found. A start of 0 or below searches from the first
  // byte, and a start past the last match gives -1, as "c" from 4 in "abc" shows; an empty search
  // text is never found.
  for (const auto& c : cases) {
    EXPECT_EQ(FindInText(c.text, c.searched, c.start), c.position) << c.searched << " from " << c.start;
  }
}

TEST_F(CoreText, BlankTextHasExactlyNSpaces) {
  EXPECT_STREQ(BlankText(3, TestAllocate), "   ");
  EXPECT_STREQ(BlankText(0, TestAllocate), "");
  // A negative count gives an empty text instead of failing.
  EXPECT_STREQ(BlankText(-2, TestAllocate), "");
}

}  // namespace
}  // namespace velmora::runtime
