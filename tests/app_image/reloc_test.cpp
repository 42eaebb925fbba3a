// "@reloc1" group lists: the counts are followed, and the last group may run
// past the segment's stated size into the bytes after it.
#include <gtest/gtest.h>

#include <optional>

#include "app_image/image.h"
#include "tests/app_image/samples.h"

namespace velmora::app_image {
namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
  return bytes;
}

TEST(RelocGroups, FollowsTheCountsFromTheStatedSize) {
  struct Case {
    const char* name;
    std::vector<uint8_t> following;  // data start to the end of the image
    uint32_t statedSize;
    std::optional<RelocGroupList> groups;  // nullopt: an error
    uint64_t where = 0;
  };
  const Case cases[] = {
      {"exact", Words({2, 8, 12, 1, 4}), 20, RelocGroupList{{8, 12}, {4}}},
      {"empty groups are kept", Words({0, 1, 4, 0}), 16, RelocGroupList{{}, {4}, {}}},
      {"nothing stated", Words({1, 4}), 0, RelocGroupList{}},
      {"last group runs four bytes past the stated end", Words({2, 8, 12, 1, 4}), 16, RelocGroupList{{8, 12}, {4}}},
      {"a group starting before the stated end is read whole", Words({3, 8, 12, 16}), 2, RelocGroupList{{8, 12, 16}}},
      {"bytes after a group that ends at the stated end are not groups", Words({1, 8, 5, 1, 2}), 8, RelocGroupList{{8}}},
      {"last group runs past the end of the image", Words({1, 8, 2, 4}), 12, std::nullopt, 8},
      {"count word cut by the end of the image", {1, 0, 0, 0, 8, 0, 0, 0, 1, 0}, 10, std::nullopt, 8},
      {"lying count", Words({0x40000000, 1}), 8, std::nullopt, 0},
      {"stated size past the end of the image", Words({1, 4}), 12, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto groups = RelocGroups(c.following, c.statedSize);
    ASSERT_EQ(bool(groups), c.groups.has_value()) << groups.error.what;
    if (c.groups) {
      EXPECT_EQ(*groups, *c.groups);
    } else {
      EXPECT_EQ(groups.error.where, c.where) << groups.error.what;
    }
  }
}

TEST(RelocGroups, EncodeIsTheInverse) {
  RelocGroupList groups = {{1, 2, 3}, {}, {0xFFFFFFFF}};
  std::vector<uint8_t> bytes = EncodeRelocGroups(groups);
  EXPECT_EQ(bytes, Words({3, 1, 2, 3, 0, 1, 0xFFFFFFFF}));
  auto read = RelocGroups(bytes, uint32_t(bytes.size()));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, groups);
}

// The original image's list: groups of 127, 57, 54 and 26 offsets (1072
// bytes) in a segment stating 0x42C bytes; the last offset lies in the four
// bytes after the segment, at the start of the image's tail.
TEST(RelocGroups, ImageWhoseLastGroupRunsPastTheStatedSize) {
  RelocGroupList groups;
  uint32_t next = 0;
  for (uint32_t count : {127u, 57u, 54u, 26u}) {
    groups.emplace_back();
    for (uint32_t i = 0; i < count; ++i, next = (next + 4) % 0x2FC) groups.back().push_back(next);
  }
  std::vector<uint8_t> full = EncodeRelocGroups(groups);
  ASSERT_EQ(full.size(), 1072u);

  Image model = samples::SampleImage();
  Segment& reloc = *model.Find("@reloc1");
  reloc.data.assign(full.begin(), full.end() - 4);
  reloc.memorySize = 0x42C;
  model.tail.assign(full.end() - 4, full.end());
  model.tail.resize(12, 0);  // section padding after the last offset
  std::vector<uint8_t> bytes = Write(model);

  auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error.what;
  EXPECT_EQ(read->Find("@reloc1")->data.size(), 0x42Cu);
  auto found = RelocGroups(bytes);
  ASSERT_TRUE(found) << found.error.what << " at " << found.error.where;
  EXPECT_EQ(*found, groups);

  // Without the bytes after the stated end the last group does not fit.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 12);
  auto short_ = RelocGroups(cut);
  ASSERT_FALSE(short_);
  EXPECT_EQ(short_.error.where, Layout(model)[5].data + 4 * (128 + 58 + 55)) << short_.error.what;
}

TEST(RelocGroups, ImageErrors) {
  Image model = samples::SampleImage();
  {
    Image outside = model;  // a listed field ending past the 0x300-byte code
    Segment& reloc = *outside.Find("@reloc1");
    reloc.data = EncodeRelocGroups({{0x10}, {0x2FD}});
    reloc.memorySize = uint32_t(reloc.data.size());
    auto groups = RelocGroups(Write(outside));
    ASSERT_FALSE(groups);
    EXPECT_EQ(groups.error.where, Layout(outside)[5].data + 12) << groups.error.what;
  }
  {
    Image none = model;
    none.segments.pop_back();
    auto bytes = Write(none);
    ASSERT_TRUE(Read(bytes));
    EXPECT_FALSE(RelocGroups(bytes));
  }
  auto groups = RelocGroups(Write(model));
  ASSERT_TRUE(groups) << groups.error.what;
  EXPECT_EQ(*groups, samples::SampleRelocGroups());
}

}  // namespace
}  // namespace velmora::app_image
