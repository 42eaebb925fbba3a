// The settings file: its text read and written, and the kept settings over
// a simulated file that anything may have written, that may be missing, too
// large or refuse to be replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kept_settings.h"
#include "runtime/settings_text.h"

namespace velmora::runtime {
namespace {

std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::optional<Settings> Parse(std::string_view text) { return ParseSettings(Bytes(text)); }

// A literal with the NULs inside it.
template <size_t N>
std::string Raw(const char (&text)[N]) {
  return std::string(text, N - 1);
}

const std::string kLongestValue(kMaxSettingValueBytes, '9');

TEST(SettingsText, ReadsWhatAnEditorMayLeave) {
  struct Case {
    const char* name;
    std::string text;
    Settings settings;
  } cases[] = {
      {"empty", "", {}},
      {"line feeds only, no end of line at the end", "home.delay=12\ncafe.beat=manual", {{"cafe.beat", "manual"}, {"home.delay", "12"}}},
      {"CR LF, comments and blank lines", "# mine\r\n\r\nhome.beat=auto\r\n\r\n", {{"home.beat", "auto"}}},
      {"byte-order mark", "\xEF\xBB\xBFhome.delay=3\r\n", {{"home.delay", "3"}}},
      {"an empty value", "home.delay=\n", {{"home.delay", ""}}},
      {"a text that is not a number, in Chinese", "cafe.delay=\xE5\xBF\xAB 5x\n", {{"cafe.delay", "\xE5\xBF\xAB 5x"}}},
      {"'=' inside the value", "home.delay=a=b\n", {{"home.delay", "a=b"}}},
      {"the longest value", "home.delay=" + kLongestValue + "\n", {{"home.delay", kLongestValue}}},
      {"a name this version does not use is kept", "zz.new-thing_2=on\n", {{"zz.new-thing_2", "on"}}},
  };
  for (const Case& c : cases) {
    const std::optional<Settings> parsed = Parse(c.text);
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(*parsed, c.settings) << c.name;
  }
}

TEST(SettingsText, AFileThatBreaksAnyRuleIsNotUsedAtAll) {
  std::string tooMany;
  for (size_t i = 0; i <= kMaxSettings; ++i) tooMany += "n" + std::to_string(i) + "=1\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"binary", Raw("\x00\x01\xFF\xFE\x80 home.delay=1\n")},
      {"UTF-16 with its byte-order mark", Raw("\xFF\xFEh\0o\0m\0e\0.\0d\0e\0l\0a\0y\0=\0" "5\0")},
      {"GBK instead of UTF-8", "home.delay=\xBF\xEC\n"},
      {"a sequence cut short at the end", "home.delay=\xE5\xBF"},
      {"an overlong form", "home.delay=\xC0\xAF\n"},
      {"a surrogate", "home.delay=\xED\xA0\x80\n"},
      {"past U+10FFFF", "home.delay=\xF4\x90\x80\x80\n"},
      {"a value too long for the box", "home.delay=" + kLongestValue + "9\n"},
      {"a NUL in a value", Raw("home.delay=1\0 2\n")},
      {"a tab in a value", "home.delay=1\t2\n"},
      {"a carriage return alone", "home.delay=1\rcafe.delay=2\n"},
      {"a control character in a comment", "# \x1B[31m\nhome.delay=1\n"},
      {"a line without '='", "home.delay 12\n"},
      {"an empty name", "=12\n"},
      {"a name in capitals", "Home.Delay=12\n"},
      {"a name with a space", "home delay=12\n"},
      {"a name too long", std::string(kMaxSettingNameBytes + 1, 'n') + "=1\n"},
      {"a name given twice", "home.delay=1\nhome.delay=2\n"},
      {"more names than kept", tooMany},
      {"larger than a settings file", std::string(kMaxSettingsFileBytes - 1, '#') + "\nhome.delay=1\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Parse(c.text)) << c.name;
}

TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
  Settings full;
  for (size_t i = 0; i < kMaxSettings; ++i) {
    full[std::string(kMaxSettingNameBytes - 2, 'a') + std::to_string(10 + i)] = kLongestValue;
  }
  const Settings cases[] = {
      {},
      {{"home.delay", "0"}, {"home.beat", "auto"}, {"cafe.delay", "10"}, {"cafe.beat", "manual"}},
      {{"home.delay", ""}, {"cafe.delay", "\xE5\xBB\xB6\xE6\x97\xB6 =x"}},
      full,
  };
  for (const Settings& settings : cases) {
    const std::string text = FormatSettings(settings);
    EXPECT_LE(text.size(), kMaxSettingsFileBytes);
    EXPECT_EQ(Parse(text), settings) << text;
  }
}

// A settings file that anything may have written, and a record of what the
// program wrote over it.
struct SettingsFile {
  std::optional<std::string> content;  // nothing: no file
  bool unreadable = false;
  bool replaceable = true;
  int reads = 0;
  std::vector<std::string> written;

  SettingsFileOperations Operations() {
    return {[this](size_t limit) -> std::optional<std::vector<unsigned char>> {
              ++reads;
              if (unreadable || !content || content->size() > limit) return std::nullopt;
              return Bytes(*content);
            },
            [this](std::string_view bytes) {
              if (!replaceable) return false;
              written.emplace_back(bytes);
              content = std::string(bytes);
              return true;
            }};
  }
};

TEST(KeptSettings, ABadFileMeansTheDefaultsAndTheNextSaveWritesAGoodOne) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    bool unreadable;
    SettingsLoad load;
  } cases[] = {
      {"no file", std::nullopt, false, SettingsLoad::kMissingOrUnreadable},
      {"unreadable", "home.delay=5\n", true, SettingsLoad::kMissingOrUnreadable},
      {"empty", "", false, SettingsLoad::kRead},
      {"binary", Raw("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), false, SettingsLoad::kMalformed},
      {"1 MB", std::string(1 << 20, 'x'), false, SettingsLoad::kMissingOrUnreadable},
      {"wrong encoding", "home.delay=\xBF\xEC\ncafe.beat=manual\n", false, SettingsLoad::kMalformed},
      {"a value too long for the box", "cafe.beat=manual\nhome.delay=" + kLongestValue + "0\n", false,
       SettingsLoad::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile file{c.content, c.unreadable};
    KeptSettings kept(file.Operations());
    for (const char* name : {"home.delay", "home.beat", "cafe.delay", "cafe.beat"}) EXPECT_EQ(kept.Get(name), std::nullopt);
    EXPECT_EQ(kept.Loaded(), c.load);
    EXPECT_TRUE(file.written.empty()) << "a bad file is left alone until a setting changes";
    file.unreadable = false;
    EXPECT_TRUE(kept.Set("home.delay", "25"));
    ASSERT_EQ(file.written.size(), 1u);
    EXPECT_EQ(ParseSettings(Bytes(file.written[0])), (Settings{{"home.delay", "25"}}));
    EXPECT_EQ(file.reads, 1) << "read once, at the first use";
  }
}

TEST(KeptSettings, MissingNamesKeepTheirDefaultsAndTheOthersAreTaken) {
  SettingsFile file{"home.beat=manual\n"};
  KeptSettings kept(file.Operations());
  EXPECT_EQ(kept.Get("home.beat"), "manual");
  EXPECT_EQ(kept.Get("home.delay"), std::nullopt);
  EXPECT_TRUE(kept.Set("cafe.delay", "x7"));
  EXPECT_EQ(ParseSettings(Bytes(file.written.back())), (Settings{{"cafe.delay", "x7"}, {"home.beat", "manual"}}));
}

TEST(KeptSettings, WritesOnlyChangesAndCatchesUpAfterAFailedWrite) {
  SettingsFile file{"home.delay=5\n"};
  KeptSettings kept(file.Operations());
  EXPECT_TRUE(kept.Set("home.delay", "5"));
  EXPECT_TRUE(file.written.empty()) << "the value was kept already";

  file.replaceable = false;
  EXPECT_FALSE(kept.Set("home.delay", "6"));
  EXPECT_EQ(kept.Get("home.delay"), "6") << "kept all the same";
  file.replaceable = true;
  EXPECT_TRUE(kept.Set("home.delay", "6"));
  ASSERT_EQ(file.written.size(), 1u) << "the same value again: the file still held the old one";
  EXPECT_EQ(ParseSettings(Bytes(file.written[0])), (Settings{{"home.delay", "6"}}));
}

TEST(KeptSettings, RefusesWhatTheFileCouldNotHold) {
  SettingsFile file{""};
  KeptSettings kept(file.Operations());
  struct Case {
    const char* name;
    std::string settingName, value;
  } cases[] = {
      {"a value too long", "home.delay", kLongestValue + "0"},
      {"a line break in a value", "home.delay", "1\r\nhome.beat=manual"},
      {"not UTF-8", "home.delay", "\xBF\xEC"},
      {"a name with '='", "home.delay=1", "2"},
      {"an empty name", "", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(kept.Set(c.settingName, c.value)) << c.name;
    EXPECT_EQ(kept.Get(c.settingName), std::nullopt) << c.name;
  }
  EXPECT_TRUE(file.written.empty());
}

}  // namespace
}  // namespace velmora::runtime
