// The plug-in's identity as both sides derive it: GUID fields that read back as
// the recorded texts, one method per dispatch identifier, and the wide texts
// and ProgID made from the same characters.
#include "contract/plugin_identity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace velmora {
namespace {

// Formats the fields in brace form with upper-case hex digits. That is 38 characters plus the
// terminating null, which fits the 39-byte buffer.
std::string GuidText(const GuidFields& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}

TEST(PluginIdentityTest, GuidFieldsReadBackAsTheRecordedTexts) {
  // fields is held by reference, so each case compares against the library's own constant rather
  // than a copy.
  const struct {
    const char* name;
    const GuidFields& fields;
    const char* text;
  } cases[] = {
      {"class", kPluginClassGuid, kPluginClassId},
      {"type library", kPluginTypeLibraryGuid, kPluginTypeLibraryId},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, GuidText(c.fields)) << c.name;
}

TEST(PluginIdentityTest, GuidOfTakesLowerCaseDigitsAlike) {
  // GuidOf is evaluated at compile time here. Its lower-case input formats back to the upper-case
  // kPluginClassId, so the letter case of the digits does not change the fields.
  constexpr GuidFields lower = GuidOf("{26037a0e-7cbd-4fff-9c63-56f2d0770214}");
  EXPECT_EQ(kPluginClassId, GuidText(lower));
}

TEST(PluginIdentityTest, EachMethodIsFoundByItsOwnIdentifierOnly) {
  std::set<long> ids;
  for (const DmsoftMethod& method : kDmsoftMethods) {
    // insert reports false in second when the identifier is already present, which flags a
    // duplicate dispatch identifier.
    EXPECT_TRUE(ids.insert(method.id).second) << "dispatch identifier " << method.id << " twice";
    // The lookup must return the table entry itself. Pointer equality fails if it returns another
    // entry with the same id.
    EXPECT_EQ(&method, DmsoftMethodById(method.id));
    EXPECT_GT(method.argumentCount, 0u);
  }
  // Each of these identifiers must be absent from kDmsoftMethods, and looking one up must return
  // nullptr.
  for (long unknown : {0L, -1L, 4L, 100L}) EXPECT_EQ(nullptr, DmsoftMethodById(unknown)) << unknown;
}

TEST(PluginIdentityTest, WideTextsAndProgIdComeFromTheNarrowTexts) {
  const struct {
    const char* narrow;
    const wchar_t* wide;
  } cases[] = {
      {kPluginFile, kPluginFileWide.text},
      {kPluginClassName, kPluginClassNameWide},
      {kPluginClassId, kPluginClassIdWide},
      {kPluginTypeLibraryId, kPluginTypeLibraryIdWide},
      {kPluginTypeLibraryVersion, kPluginTypeLibraryVersionWide},
      {kPluginProgId, kPluginProgIdWide},
  };
  for (const auto& c : cases) {
    const std::string narrow = c.narrow;
    const std::wstring wide = c.wide;
    // Widens the narrow text one char at a time. The wide text must match it character for
    // character.
    EXPECT_EQ(std::wstring(narrow.begin(), narrow.end()), wide) << narrow;
  }
  const std::string file = kPluginFile;
  // The ProgID is the plugin file name without its last four characters, then a dot, then the
  // class name.
  EXPECT_EQ(file.substr(0, file.size() - 4) + "." + kPluginClassName, std::string(kPluginProgId));
}

}  // namespace
}  // namespace velmora
