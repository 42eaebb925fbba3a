// The text forms: tolerance argument and result records.
#include <gtest/gtest.h>

#include "vision/find.h"

namespace velmora::vision {
namespace {

// The cases expect ParseTolerance to read exactly six hex digits, in either case, as red, green
// and blue pairs. Any other length, a non-hex character, a leading space or a sign gives 0 for all
// three; "0A0b0C" gives 10, 11, 12.
TEST(ParseTolerance, ReadsRedGreenBlueHexPairs) {
  struct Case {
    const char* text;
    int r, g, b;
  };
  for (const Case& c : {Case{"000000", 0, 0, 0}, {"0A0b0C", 10, 11, 12}, {"FFffFF", 255, 255, 255},
                        {"102030", 0x10, 0x20, 0x30},
                        // Anything malformed is exact matching.
                        {"", 0, 0, 0}, {"10203", 0, 0, 0}, {"1020304", 0, 0, 0}, {"10G030", 0, 0, 0},
                        {" 10203", 0, 0, 0}, {"-10203", 0, 0, 0}}) {
    const Tolerance t = ParseTolerance(c.text);
    EXPECT_EQ(t.r, c.r) << c.text;
    EXPECT_EQ(t.g, c.g) << c.text;
    EXPECT_EQ(t.b, c.b) << c.text;
  }
}

// FormatMatches writes each match's three numbers comma-separated, negatives with their sign, and
// joins records with '|' in input order; no matches give an empty string.
TEST(FormatMatches, JoinsRecords) {
  EXPECT_EQ(FormatMatches({}), "");
  const Match one[] = {{0, 250, 520}};
  EXPECT_EQ(FormatMatches(one), "0,250,520");
  const Match several[] = {{1, 300, 515}, {0, -5, 0}, {3, 1000, -20}};
  EXPECT_EQ(FormatMatches(several), "1,300,515|0,-5,0|3,1000,-20");
}

}  // namespace
}  // namespace velmora::vision
