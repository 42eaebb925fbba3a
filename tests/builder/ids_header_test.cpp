// The identifier header written from the window descriptions, and the faults
// that stop the build because forms and code could no longer agree.
#include "tools/builder/ids_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::builder {
namespace {

// Home has the symbol kHome of type ModeIds, fields play and delay on two of its controls, and
// control b with no symbol. Its caption uses ${Site}, which is set only in kShared.
const char kHomeForm[] =
    "window Home 0x52000001 unit 0x06000001 module 1\n"
    "  symbol kHome ModeIds\n"
    "  caption \"${Site}\"\n"
    "control a picturebutton 0x16000001\n"
    "  symbol play\n"
    "control b edit 0x16000002\n"
    "control c edit 0x16000003\n"
    "  symbol delay\n";
// Same fields in another order; the value is set in a later source.
const char kCafeForm[] =
    "window Cafe 0x52000002 unit 0x06000002 module 2\n"
    "  symbol kCafe ModeIds\n"
    "control d edit 0x16000013\n"
    "  symbol delay\n"
    "control e picturebutton 0x16000011\n"
    "  symbol play\n";
const char kShared[] = "set Site \"www.example\"\n";

// ok tells which of header or error holds the result. The other one stays empty.
struct Outcome {
  bool ok;
  std::string header, error;
};

// Reads the symbols first and writes the header only if that succeeds. The first step to fail
// supplies the error, and the header is then empty.
Outcome Generate(const std::vector<FormSource>& sources) {
  const auto symbols = ReadFormSymbols(sources);
  if (!symbols) return {false, "", symbols.error.what};
  const auto header = WriteIdsHeader(*symbols);
  if (!header) return {false, "", header.error.what};
  return {true, *header, ""};
}

// Home gives play before delay and Cafe gives delay before play, yet both constants list delay
// then play. The files are passed Cafe first, with the shared value last.
TEST(IdsHeader, OneStructPerTypeWithEachWindowsIdentifiers) {
  const Outcome out = Generate({{"cafe.form", kCafeForm}, {"home.form", kHomeForm}, {"shared.form", kShared}});
  ASSERT_TRUE(out.ok) << out.error;
  const char* expected[] = {
      "inline constexpr char kSite[] = \"www.example\";",
      "struct ModeIds {\n  uint32_t window;\n  uint32_t windowUnit;\n  uint32_t delay;\n  uint32_t play;\n};",
      "inline constexpr ModeIds kCafe{\n    .window = 0x52000002,\n    .windowUnit = 0x06000002,\n"
      "    .delay = 0x16000013,\n    .play = 0x16000011,\n};",
      "inline constexpr ModeIds kHome{\n    .window = 0x52000001,\n    .windowUnit = 0x06000001,\n"
      "    .delay = 0x16000003,\n    .play = 0x16000001,\n};",
  };
  // Each fragment is searched for on its own, so the checks cover each block's exact text but not
  // the order of the blocks in the header.
  for (const char* text : expected) EXPECT_NE(out.header.find(text), std::string::npos) << text << "\n" << out.header;
}

// The application's texts are GBK, as the forms store theirs: a value
// becomes its GBK bytes, and one without a GBK form stops the build.
TEST(IdsHeader, ValuesAreGbkTexts) {
  // The value is turned into GBK bytes in the header. Its non-ASCII bytes are written as octal
  // escapes, while the space and % stay as they are.
  const Outcome out = Generate({{"s.form", "set Hello \"\xe4\xbd\xa0\xe5\xa5\xbd %\"\n"}});  // "你好 %"
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_NE(out.header.find("inline constexpr char kHello[] = \"\\304\\343\\272\\303 %\";"), std::string::npos)
      << out.header;
  // A value with no GBK form fails generation, and the message names the value.
  const Outcome emoji = Generate({{"s.form", "set Smile \"\xf0\x9f\x98\x80\"\n"}});
  EXPECT_FALSE(emoji.ok);
  EXPECT_NE(emoji.error.find("Smile"), std::string::npos) << emoji.error;
}

// Every case must fail, and its message must contain each listed mention, typically both
// source:line places involved.
TEST(IdsHeader, FormsThatDisagreeStopTheBuildNamingBothPlaces) {
  struct Case {
    const char* name;
    std::vector<FormSource> sources;
    std::vector<std::string> mentions;
  };
  const std::string cafeWithoutPlay =
      "window Cafe 0x52000002 unit 0x06000002 module 2\n  symbol kCafe ModeIds\n"
      "control d edit 0x16000013\n  symbol delay\n";
  const std::string cafeWithExtra = std::string(kCafeForm) + "control f radio 0x16000014\n  symbol beat\n";
  // The home window again under a name of its own, still naming kHome.
  const std::string secondHome = "window Home2" + std::string(kHomeForm).substr(std::string("window Home").size());
  const Case cases[] = {
      {"a field the other window lacks", {{"home.form", kHomeForm}, {"cafe.form", cafeWithoutPlay}, {"s.form", kShared}},
       {"cafe.form:2", "kCafe", "play", "home.form:5"}},
      {"a field the first window lacks", {{"home.form", kHomeForm}, {"cafe.form", cafeWithExtra}, {"s.form", kShared}},
       {"cafe.form:8", "beat", "home.form:2"}},
      {"a control symbol in a window without one",
       {{"x.form", "window W 0x52000001 unit 0x06000001 module 1\ncontrol a edit 0x16000001\n  symbol delay\n"}},
       {"x.form:3", "delay"}},
      {"one field twice",
       {{"x.form", "window W 0x52000001 unit 0x06000001 module 1\n  symbol kW T\ncontrol a edit 0x16000001\n"
                   "  symbol delay\ncontrol b edit 0x16000002\n  symbol delay\n"}},
       {"x.form:6", "x.form:4", "delay"}},
      {"one constant for two windows", {{"home.form", kHomeForm}, {"h2.form", secondHome}, {"s.form", kShared}},
       {"h2.form:2", "home.form:2", "kHome"}},
      {"one value set to two texts", {{"a.form", "set Site \"one\"\n"}, {"b.form", "set Site \"two\"\n"}},
       {"b.form:1", "a.form:1", "Site"}},
      {"a symbol that is no identifier",
       {{"x.form", "window W 0x52000001 unit 0x06000001 module 1\n  symbol k-W T\n"}}, {"x.form:2", "symbol"}},
  };
  for (const Case& c : cases) {
    const Outcome out = Generate(c.sources);
    EXPECT_FALSE(out.ok) << c.name;
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(out.error.find(mention), std::string::npos) << c.name << ": " << out.error;
    }
  }
}

}  // namespace
}  // namespace velmora::builder
