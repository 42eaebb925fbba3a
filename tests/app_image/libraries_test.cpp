// The standard support-library list and the list's encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_image/image.h"

namespace velmora::app_image {
namespace {

// The ten standard libraries are compared in order by name. Only index 1, the "@@dm.dll" type
// library, carries class records, so classes.empty() must hold at every other index.
TEST(StandardLibraries, MatchTheTableOfTheImage) {
  std::vector<SupportLibrary> libraries = StandardLibraries();
  ASSERT_EQ(libraries.size(), 10u);
  const char* names[] = {"krnln", "@@dm.dll", "iext", "EThread", "spec", "internet", "dp1", "eAPI", "WebBrowser2", "HtmlView"};
  for (size_t i = 0; i < libraries.size(); ++i) {
    EXPECT_EQ(libraries[i].name, names[i]);
    EXPECT_EQ(libraries[i].classes.empty(), i != 1) << names[i];
  }
  EXPECT_EQ(libraries[0].identifier, "d09f2340818511d396f6aaf844c7e325");
  // Major and minor versions are stored as separate text fields, so the test joins them with a dot
  // before comparing.
  EXPECT_EQ(libraries[0].majorVersion + "." + libraries[0].minorVersion, "5.0");
  // 系统核心支持库 and WEB浏览器 in GBK.
  EXPECT_EQ(libraries[0].description, "\xcf\xb5\xcd\xb3\xba\xcb\xd0\xc4\xd6\xa7\xb3\xd6\xbf\xe2");
  EXPECT_EQ(libraries[8].description, "WEB\xe4\xaf\xc0\xc0\xc6\xf7");

  const SupportLibrary& dm = libraries[1];
  // The type library's identifier keeps its own "#1.0#0" suffix, while its version fields
  // separately hold "1" and "0".
  EXPECT_EQ(dm.identifier, "{84288AAD-BA02-4EF2-85EC-3FAD4D11354D}#1.0#0");
  EXPECT_EQ(dm.majorVersion + "." + dm.minorVersion, "1.0");
  EXPECT_EQ(dm.description, "Dm1.0\xb0\xe6");  // Dm1.0版
  ASSERT_EQ(dm.classes.size(), 1u);
  const ClassRecord& dmsoft = dm.classes[0];
  EXPECT_EQ(dmsoft.index, "0");
  EXPECT_EQ(dmsoft.clsid, "{26037A0E-7CBD-4FFF-9C63-56F2D0770214}");
  EXPECT_EQ(dmsoft.name, "dmsoft");
  // The member list is checked by its two ends and its comma count. Each entry is followed by a
  // comma, the last one included, so 284 commas mean 284 entries.
  EXPECT_TRUE(dmsoft.members.starts_with("{1,2,3,"));
  EXPECT_TRUE(dmsoft.members.ends_with(",283,284,}"));
  EXPECT_EQ(std::count(dmsoft.members.begin(), dmsoft.members.end(), ','), 284);
  EXPECT_EQ(dmsoft.list2, "{}");
  EXPECT_EQ(dmsoft.list3, "{}");
}

// With 33 DLL commands the original image's header and list end where its
// chain starts, 0x7F2: the encoded list has exactly the original's length.
TEST(StandardLibraries, EncodedListEndsWhereTheOriginalChainStarts) {
  // Each of the 33 DLL commands takes 8 bytes (8 * 33 = 0x108). The header, those entries and the
  // encoded list must add up to exactly 0x7F2.
  EXPECT_EQ(kFixedHeaderSize + 8 * 33 + EncodeLibraries(StandardLibraries()).size(), 0x7F2u);
}

TEST(LibraryList, EncodesRecordsWithCarriageReturnsAndAnEmptyRecordAtTheEnd) {
  std::vector<SupportLibrary> libraries = {
      {"a", "id", "2", "1", "d", {}},
      {"@@x.dll", "{G}#1.0#0", "1", "0", "", {{"0", "{C}", "cls", "{1,}", "{}", "{}"}, {"1", "{D}", "two", "{}", "{}", "{}"}}},
  };
  // Fields of a record are joined by CR and each record ends with NUL. Class records extend their
  // library's record after a further CR, six fields each. Here "0\r\r0" is minor "0", an empty
  // description, then class index "0". A second NUL, an empty record, closes the list.
  std::string expected = std::string("a\rid\r2\r1\rd") + '\0' + "@@x.dll\r{G}#1.0#0\r1\r0\r\r0\r{C}\rcls\r{1,}\r{}\r{}" +
                         "\r1\r{D}\rtwo\r{}\r{}\r{}" + '\0' + '\0';
  std::vector<uint8_t> encoded = EncodeLibraries(libraries);
  EXPECT_EQ(std::string(encoded.begin(), encoded.end()), expected);

  auto read = ReadLibraries(encoded);
  ASSERT_TRUE(read) << read.error.what;
  EXPECT_EQ(read->libraries, libraries);
  // size counts every byte consumed, the closing empty record included.
  EXPECT_EQ(read->size, encoded.size());
  // An empty list encodes as the closing empty record alone, a single NUL.
  EXPECT_EQ(EncodeLibraries({}), std::vector<uint8_t>{0});
}

TEST(LibraryList, RejectsRecordsWithTheWrongNumberOfFields) {
  struct Case {
    std::string list;
    uint64_t where;
  };
  // where is the start of the offending record. For example, "ok\r1\r2\r3\r4" is 10 bytes plus its
  // NUL, so the six-field record starts at 11. A list without the closing empty record fails at
  // its end, 13. A list with no NUL at all fails at 0.
  const Case cases[] = {
      {std::string("a\rb\rc\rd") + '\0' + '\0', 0},                          // four fields
      {std::string("ok\r1\r2\r3\r4") + '\0' + "a\rb\rc\rd\re\rf" + '\0' + '\0', 11},  // six, not a type library
      {std::string("@@x\rb\rc\rd\re\r0\r{C}\rn\r{}\r{}") + '\0' + '\0', 0},      // class record of five fields
      {std::string("no\rend\r2\r0\rd") + '\0', 13},                              // no empty record
      {std::string("no\rnul"), 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.list.begin(), c.list.end());
    auto read = ReadLibraries(bytes);
    EXPECT_FALSE(read) << c.list;
    EXPECT_EQ(read.error.where, c.where) << read.error.what;
  }
}

}  // namespace
}  // namespace velmora::app_image
