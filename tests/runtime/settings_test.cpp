// The settings file: its text read and written, and the kept settings over
// a simulated file that anything may have written, that may be missing, too
// large or refuse to be replaced.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/settings/kept_settings.h"
#include "runtime/settings/settings_saver.h"
#include "runtime/settings/settings_text.h"

namespace velmora::runtime {
namespace {

// Copies the characters unchanged as unsigned bytes, the form that ParseSettings takes and that
// the simulated file read returns.
std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::optional<Settings> Parse(std::string_view text) { return ParseSettings(Bytes(text)); }

// A literal with the NULs inside it.
template <size_t N>
std::string Raw(const char (&text)[N]) {
  // The length comes from the array type, so NULs inside the literal are kept; N - 1 drops only
  // the terminating NUL, where a plain const char* constructor would stop at the first NUL.
  return std::string(text, N - 1);
}

// Exactly kMaxSettingValueBytes long: the tests accept this value, and refuse it with one more
// byte appended.
const std::string kLongestValue(kMaxSettingValueBytes, '9');

TEST(SettingsText, ReadsWhatAnEditorMayLeave) {
  struct Case {
    const char* name;
    std::string text;
    // The expected entries are listed by name, not in the order the lines appear in the text, so
    // the comparison does not depend on line order.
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
    // ASSERT ends the test at the first refused text, so an empty optional is never dereferenced
    // in the comparison that follows.
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(*parsed, c.settings) << c.name;
  }
}

// Each case breaks a single rule. Parse must then return nothing for the whole text, not the text
// minus the bad line.
TEST(SettingsText, AFileThatBreaksAnyRuleIsNotUsedAtAll) {
  std::string tooMany;
  // i runs from 0 through kMaxSettings inclusive, which gives kMaxSettings + 1 distinct short
  // lines. Only the count is at fault.
  for (size_t i = 0; i <= kMaxSettings; ++i) tooMany += "n" + std::to_string(i) + "=1\n";
  // The size case is kMaxSettingsFileBytes - 1 comment bytes, a line feed and "home.delay=1\n":
  // kMaxSettingsFileBytes + 13 bytes in all, although every line in it is valid.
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
  // An empty optional converts to false, which is the refusal these cases expect.
  for (const Case& c : cases) EXPECT_FALSE(Parse(c.text)) << c.name;
}

TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
  Settings full;
  for (size_t i = 0; i < kMaxSettings; ++i) {
    // Starting the suffix at 10 gives every suffix at least two digits. For i = 0 the name is
    // kMaxSettingNameBytes - 2 letters followed by "10", exactly the longest name. With each value
    // at the longest length too, this is the largest Settings the limits allow.
    full[std::string(kMaxSettingNameBytes - 2, 'a') + std::to_string(10 + i)] = kLongestValue;
  }
  // The cases are an empty set, the four names in ordinary use, and an empty value next to one
  // holding '=', a space and non-ASCII UTF-8.
  const Settings cases[] = {
      {},
      {{"home.delay", "0"}, {"home.beat", "auto"}, {"cafe.delay", "10"}, {"cafe.beat", "manual"}},
      {{"home.delay", ""}, {"cafe.delay", "\xE5\xBB\xB6\xE6\x97\xB6 =x"}},
      full,
  };
  for (const Settings& settings : cases) {
    const std::string text = FormatSettings(settings);
    // Even the largest allowed Settings must format within the file-size bound, or it could not be
    // read back.
    EXPECT_LE(text.size(), kMaxSettingsFileBytes);
    // The optional from Parse is compared with the plain Settings: a refused text is an empty
    // optional and fails the check. The text is printed on failure.
    EXPECT_EQ(Parse(text), settings) << text;
  }
}

// A settings file that anything may have written, and a record of what the
// program wrote over it.
struct SettingsFile {
  // An empty optional models a missing file; reading it then fails just as an unreadable file
  // does.
  std::optional<std::string> content;  // nothing: no file
  bool unreadable = false;
  bool replaceable = true;
  // The number of read calls, so a test can check that the file is read only once.
  int reads = 0;
  // Every replace that succeeded, in order; refused replaces leave no entry here.
  std::vector<std::string> written;

  // Both callbacks capture this, so the SettingsFile must outlive any KeptSettings built from
  // them.
  SettingsFileOperations Operations() {
    return {[this](size_t limit) -> std::optional<std::vector<unsigned char>> {
              ++reads;
              // limit is the caller's size bound. Content longer than it reads as a failed read,
              // which is why the 1 MB case expects kMissingOrUnreadable rather than kMalformed.
              if (unreadable || !content || content->size() > limit) return std::nullopt;
              return Bytes(*content);
            },
            [this](std::string_view bytes) {
              // A refused replace reports false and leaves content as it was, like a failed
              // replace on disk.
              if (!replaceable) return false;
              written.emplace_back(bytes);
              // Updates content so that a later read sees what was last written.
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
    // Aggregate initialisation sets only content and unreadable; replaceable stays true, so the
    // save can succeed.
    SettingsFile file{c.content, c.unreadable};
    KeptSettings kept(file.Operations());
    // The first Get is the first use, and it triggers the single read checked at the end. Every
    // name must read as absent, meaning its default.
    for (const char* name : {"home.delay", "home.beat", "cafe.delay", "cafe.beat"}) EXPECT_EQ(kept.Get(name), std::nullopt);
    // An empty file counts as kRead: empty text is valid and holds no settings.
    EXPECT_EQ(kept.Loaded(), c.load);
    EXPECT_TRUE(file.written.empty()) << "a bad file is left alone until a setting changes";
    // Clearing the flag does not bring a second read: the save must not re-read the file, so the
    // read count stays at one.
    file.unreadable = false;
    EXPECT_TRUE(kept.Set("home.delay", "25"));
    EXPECT_TRUE(file.written.empty()) << "kept; the file is written by the save";
    EXPECT_TRUE(kept.Save());
    ASSERT_EQ(file.written.size(), 1u);
    // Only the new value is written. Even the valid "cafe.beat=manual" line of a malformed file is
    // not carried over.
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
  EXPECT_TRUE(kept.Save());
  // The value read from the file and the newly set one are written together; the absent home.delay
  // stays absent rather than being written as a default.
  EXPECT_EQ(ParseSettings(Bytes(file.written.back())), (Settings{{"cafe.delay", "x7"}, {"home.beat", "manual"}}));
}

TEST(KeptSettings, SavesOnlyChangesAndCatchesUpAfterAFailedWrite) {
  SettingsFile file{"home.delay=5\n"};
  KeptSettings kept(file.Operations());
  // Setting the value the file already holds leaves nothing unsaved, so the Save that follows
  // succeeds without writing.
  EXPECT_TRUE(kept.Set("home.delay", "5"));
  EXPECT_FALSE(kept.Unsaved());
  EXPECT_TRUE(kept.Save());
  EXPECT_TRUE(file.written.empty()) << "the value was kept already";

  file.replaceable = false;
  EXPECT_TRUE(kept.Set("home.delay", "6"));
  // A refused replace makes Save return false, but the value stays kept and marked unsaved.
  EXPECT_FALSE(kept.Save());
  EXPECT_EQ(kept.Get("home.delay"), "6") << "kept all the same";
  EXPECT_TRUE(kept.Unsaved());
  file.replaceable = true;
  // The new value equals the kept one, but the file still holds "5". A Set equal to the kept value
  // must therefore not clear the unsaved mark.
  EXPECT_TRUE(kept.Set("home.delay", "6"));
  EXPECT_TRUE(kept.Save()) << "the same value again: the file still held the old one";
  ASSERT_EQ(file.written.size(), 1u);
  EXPECT_EQ(ParseSettings(Bytes(file.written[0])), (Settings{{"home.delay", "6"}}));
  EXPECT_FALSE(kept.Unsaved());
  // With nothing unsaved, Save returns true and writes nothing.
  EXPECT_TRUE(kept.Save());
  EXPECT_EQ(file.written.size(), 1u) << "nothing new: nothing written";
}

TEST(KeptSettings, RefusesWhatTheFileCouldNotHold) {
  SettingsFile file{""};
  KeptSettings kept(file.Operations());
  struct Case {
    const char* name;
    // Each case would corrupt the file: a CR LF would inject a second line, an '=' in a name would
    // move the split, and a long value or non-UTF-8 value would make the next read refuse the
    // whole file.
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
    // A refused Set stores nothing, and the file is never written.
    EXPECT_EQ(kept.Get(c.settingName), std::nullopt) << c.name;
  }
  EXPECT_TRUE(file.written.empty());
}

// The saver's rules on a virtual clock: the thread that would run them does
// what RunUntil does, one attempt whenever a save is due.
class SaveRules : public ::testing::Test {
 protected:
  // A value typed at `atMs`.
  void Type(int64_t atMs, const std::string& value) {
    // Saves that fall due before the keystroke are run first, so attempts happen in time order.
    RunUntil(atMs);
    ASSERT_TRUE(kept.Set("home.delay", value));
    schedule.Changed(atMs);
  }
  // Moves the clock to `ms`, attempting each save that falls due on the way.
  void RunUntil(int64_t ms) {
    // An empty DueAt means nothing is pending. The loop repeats because a failed attempt schedules
    // a retry that may also fall before ms.
    while (schedule.DueAt() && *schedule.DueAt() <= ms) {
      // Taking the max keeps the clock from moving backwards when a due time is already behind
      // now.
      now = std::max(now, *schedule.DueAt());
      // Begin and Ended bracket the attempt as the saver's thread does, so a change during Save is
      // seen by the schedule.
      schedule.Begin();
      const bool saved = kept.Save();
      attempts.push_back(now);
      schedule.Ended(now, saved);
    }
    now = std::max(now, ms);
  }

  SettingsFile file{""};
  // kept is declared after file, so file exists when kept is built from callbacks that point at
  // it.
  KeptSettings kept{file.Operations()};
  SaveSchedule schedule;
  int64_t now = 0;
  std::vector<int64_t> attempts;
};

TEST_F(SaveRules, TwentyCharactersTypedInARowAreSavedOnceAfterThePause) {
  // The three gaps are all at once, 80 ms apart, and kSaveQuietMs - 1 apart, so each keystroke
  // arrives one millisecond before the previous one's save would fall due.
  for (const int64_t gapMs : {int64_t{0}, int64_t{80}, kSaveQuietMs - 1}) {
    SCOPED_TRACE(gapMs);
    file.written.clear();
    attempts.clear();
    std::string typed;
    // Each run starts 10000 ms past the clock, clear of the previous run's saves; the records are
    // cleared before it.
    const int64_t start = now + 10000;
    for (int i = 0; i < 20; ++i) {
      typed += static_cast<char>('0' + i % 10);
      Type(start + i * gapMs, typed);
    }
    const int64_t last = start + 19 * gapMs;
    RunUntil(last + kSaveQuietMs - 1);
    EXPECT_TRUE(file.written.empty()) << "nothing while the typing has not paused";
    RunUntil(last + 60000);
    // The quiet time counts from the last change. With a gap of 80, last is start + 1520, and the
    // only attempt comes at last + kSaveQuietMs.
    EXPECT_EQ(attempts, std::vector<int64_t>{last + kSaveQuietMs});
    ASSERT_EQ(file.written.size(), 1u);
    EXPECT_EQ(ParseSettings(Bytes(file.written[0])), (Settings{{"home.delay", typed}}));
  }
}

TEST_F(SaveRules, ASaveThatFailsTwiceIsRetriedWithoutANewChangeAndShownMeanwhile) {
  file.replaceable = false;
  Type(0, "42");
  RunUntil(kSaveQuietMs);
  EXPECT_EQ(schedule.Failures(), 1);
  EXPECT_LT(schedule.Failures(), kSaveFailuresShown) << "one failure is not shown yet";
  // The retry delay depends on the failure count. After one failure the second attempt is due
  // RetryDelayMs(1), that is 1000 ms, after the first.
  const int64_t second = kSaveQuietMs + SaveSchedule::RetryDelayMs(1);
  RunUntil(second);
  EXPECT_EQ(schedule.Failures(), 2);
  EXPECT_GE(schedule.Failures(), kSaveFailuresShown) << "it keeps failing: the status line says so";
  file.replaceable = true;
  const int64_t third = second + SaveSchedule::RetryDelayMs(2);
  RunUntil(third + 60000);
  EXPECT_EQ(attempts, (std::vector<int64_t>{kSaveQuietMs, second, third}));
  ASSERT_TRUE(file.content);
  EXPECT_EQ(ParseSettings(Bytes(*file.content)), (Settings{{"home.delay", "42"}}));
  EXPECT_EQ(schedule.Failures(), 0);
  // A success resets the failure count to 0 and leaves no save due.
  EXPECT_FALSE(schedule.DueAt()) << "saved: nothing pending";
}

TEST(SaveSchedule, RetriesBackOffToAFewAttemptsAMinuteAndAChangeDuringAnAttemptKeepsItsSave) {
  // The delays double from 1000 (5 failures give 16000). Six failures would double to 32000 but
  // are capped at 30000, and the check at 1000 failures shows the cap holds far past that point.
  EXPECT_EQ(SaveSchedule::RetryDelayMs(1), 1000);
  EXPECT_EQ(SaveSchedule::RetryDelayMs(2), 2000);
  EXPECT_EQ(SaveSchedule::RetryDelayMs(5), 16000);
  EXPECT_EQ(SaveSchedule::RetryDelayMs(6), 30000);
  EXPECT_EQ(SaveSchedule::RetryDelayMs(1000), 30000);

  SaveSchedule schedule;
  schedule.Changed(0);
  schedule.Begin();
  schedule.Changed(510);  // typed while the file was being written
  schedule.Ended(520, true);
  // A change at 510, made between Begin and a successful Ended at 520, must survive that success.
  // Its save falls due 510 + kSaveQuietMs.
  EXPECT_EQ(schedule.DueAt(), 510 + kSaveQuietMs) << "the new value still needs its save";
}

TEST(KeptSettings, TwoSavesRacingNeverOverlapNorPutOlderValuesOverNewer) {
  std::atomic<int> writing{0};
  std::mutex recordLock;
  std::vector<int> writtenValues;
  bool overlapped = false;
  std::string onDisk;
  // The read reports no file, so the kept settings start empty.
  SettingsFileOperations operations{[](size_t) { return std::optional<std::vector<unsigned char>>(); },
                                    [&](std::string_view bytes) {
                                      // fetch_add returns the earlier count; a non-zero count
                                      // means another replace is still running.
                                      if (writing.fetch_add(1) != 0) overlapped = true;
                                      // The pause widens the window in which a second, overlapping
                                      // replace would be caught.
                                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                                      {
                                        std::lock_guard lock(recordLock);
                                        const Settings settings = *ParseSettings(Bytes(bytes));
                                        writtenValues.push_back(std::stoi(settings.at("home.delay")));
                                        onDisk = std::string(bytes);
                                      }
                                      writing.fetch_sub(1);
                                      return true;
                                    }};
  KeptSettings kept(operations);
  constexpr int kLast = 300;
  std::atomic<bool> typing{true};
  std::thread typist([&] {
    // The values 1 through 300 are set in order while two threads call Save concurrently.
    for (int value = 1; value <= kLast; ++value) kept.Set("home.delay", std::to_string(value));
    typing = false;
  });
  auto saver = [&] {
    while (typing) kept.Save();
  };
  std::thread first(saver), second(saver);
  typist.join();
  first.join();
  second.join();
  // After all threads have joined, this Save writes whatever value a racing save missed.
  EXPECT_TRUE(kept.Save());  // as at program end
  EXPECT_FALSE(overlapped);
  ASSERT_FALSE(writtenValues.empty());
  // is_sorted allows equal neighbours, so a value written twice passes, but an older snapshot
  // written after a newer one fails.
  EXPECT_TRUE(std::is_sorted(writtenValues.begin(), writtenValues.end())) << "an older file written after a newer one";
  EXPECT_EQ(writtenValues.back(), kLast);
  EXPECT_EQ(ParseSettings(Bytes(onDisk)), (Settings{{"home.delay", std::to_string(kLast)}}));
}

// The saver's own thread, on the real clock.
TEST(SettingsSaver, TypingIsSavedOnceOnTheSaversThreadAndTheEndSavesAtOnce) {
  std::mutex lock;
  std::vector<std::thread::id> writers;
  SettingsFile file{""};
  SettingsFileOperations operations = file.Operations();
  auto replace = operations.replace;
  // Wraps the simulated replace to record which thread wrote.
  operations.replace = [&](std::string_view bytes) {
    std::lock_guard guard(lock);
    writers.push_back(std::this_thread::get_id());
    return replace(bytes);
  };
  KeptSettings kept(operations);
  SettingsSaver saver(kept);
  std::string typed;
  for (int i = 0; i < 20; ++i) {
    typed += 'a';
    ASSERT_TRUE(kept.Set("home.delay", typed));
    saver.Changed();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until the saver has saved, bounded by the deadline so a failure cannot hang the test.
  while (kept.Unsaved() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(saver.Flush(5000));
  {
    std::lock_guard guard(lock);
    // Twenty changes, and only one write.
    ASSERT_EQ(writers.size(), 1u);
    EXPECT_NE(writers[0], std::this_thread::get_id()) << "the file is never written on the typing thread";
  }
  ASSERT_TRUE(file.content);
  EXPECT_EQ(ParseSettings(Bytes(*file.content)), (Settings{{"home.delay", typed}}));
  // With nothing pending the saver's thread is expected to exit on its own; the deadline bounds
  // the wait.
  while (saver.Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(saver.Running()) << "with nothing pending the saver's thread leaves";

  // Program end right after a change: saved at once, not after the pause.
  ASSERT_TRUE(kept.Set("cafe.beat", "manual"));
  saver.Changed();
  // A Flush right after a change saves at once, without waiting out the quiet time.
  EXPECT_TRUE(saver.Flush(5000));
  EXPECT_EQ(ParseSettings(Bytes(*file.content)), (Settings{{"cafe.beat", "manual"}, {"home.delay", typed}}));
  EXPECT_FALSE(saver.KeepsFailing());
  saver.Stop();
}

TEST(SettingsSaver, TheEndWaitsForAHungDiskOnlyForItsBound) {
  std::mutex gate;
  // The test thread holds the lock, so the replace below blocks on it until the gate is unlocked.
  gate.lock();  // the disk answers once the test opens the gate
  SettingsFileOperations operations{[](size_t) { return std::optional<std::vector<unsigned char>>(); },
                                    [&](std::string_view) {
                                      std::lock_guard wait(gate);
                                      return true;
                                    }};
  KeptSettings kept(operations);
  SettingsSaver saver(kept);
  ASSERT_TRUE(kept.Set("home.delay", "7"));
  saver.Changed();
  // With the write still blocked, Flush gives up after its 50 ms bound and returns false.
  EXPECT_FALSE(saver.Flush(50)) << "the write still hangs: the end goes on without it";
  gate.unlock();
  // Once the gate opens, the hung write completes and Flush succeeds.
  EXPECT_TRUE(saver.Flush(5000));
  saver.Stop();
}

// A settings folder that is slow (a redirected folder on a network, a scan):
// while a write hangs, the thread that keeps the values goes on keeping them
// and asking whether saves fail (a change that waited for the write would
// hang this test), and what was typed meanwhile is saved once the disk
// answers, also when the program ends before that.
TEST(SettingsSaver, AHungWriteHoldsNoChangeAndWhatWasTypedMeanwhileIsSavedAfterIt) {
  std::mutex gate;
  std::atomic<int> writes{0};
  std::string onDisk;
  gate.lock();
  SettingsFileOperations operations{[](size_t) { return std::optional<std::vector<unsigned char>>(); },
                                    [&](std::string_view bytes) {
                                      writes.fetch_add(1);
                                      std::lock_guard wait(gate);
                                      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // slow after it
                                      onDisk = std::string(bytes);
                                      return true;
                                    }};
  KeptSettings kept(operations);
  SettingsSaver saver(kept, 0);
  ASSERT_TRUE(kept.Set("home.delay", "1"));
  saver.Changed();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until the first replace has entered and is blocked on the gate.
  while (writes.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(writes.load(), 1) << "the first save began";
  std::string typed = "1";
  // The gate is held by this thread, so a Set, Changed or KeepsFailing that waited for the write
  // would deadlock the test.
  for (int i = 0; i < 20; ++i) {
    typed += '2';
    ASSERT_TRUE(kept.Set("home.delay", typed));
    saver.Changed();
    EXPECT_FALSE(saver.KeepsFailing());
  }
  // No second write starts while the first one hangs.
  EXPECT_EQ(writes.load(), 1) << "one write at a time";
  // The program ends while the write of the first value still hangs: the
  // end's save is the one after it, with what was typed since.
  std::atomic<bool> flushed{false};
  // Flush runs on another thread because it blocks until the hung write and the next one finish,
  // and only this thread can open the gate.
  std::thread end([&] { flushed = saver.Flush(5000); });
  // The pause lets Flush be waiting already when the gate opens.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.unlock();
  end.join();
  EXPECT_TRUE(flushed.load());
  // Exactly two writes: the hung one holding "1", then one holding the final typed value, with the
  // intermediate values never written.
  EXPECT_EQ(writes.load(), 2);
  EXPECT_EQ(ParseSettings(Bytes(onDisk)), (Settings{{"home.delay", typed}}));
  saver.Stop();
}

// A settings folder that refuses every write (full, read-only, gone): the
// saver's thread tries again without a new change, says it keeps failing
// from the second failure on, and saves the value once the folder takes it.
TEST(SettingsSaver, AFolderThatRefusesWritesIsRetriedShownAndCaughtUpWithoutANewChange) {
  SettingsFile file{""};
  file.replaceable = false;
  std::mutex lock;
  std::vector<std::chrono::steady_clock::time_point> attempts;
  SettingsFileOperations operations = file.Operations();
  auto replace = operations.replace;
  // Records the time of each attempt, under the lock that the test also takes.
  operations.replace = [&](std::string_view bytes) {
    std::lock_guard guard(lock);
    attempts.push_back(std::chrono::steady_clock::now());
    return replace(bytes);
  };
  KeptSettings kept(operations);
  SettingsSaver saver(kept, 0);
  // The attempts vector is filled on the saver's thread, so it is read only under the lock.
  const auto attemptCount = [&] {
    std::lock_guard guard(lock);
    return attempts.size();
  };
  // Polls for up to 20 seconds and returns the condition's final value.
  const auto waitFor = [&](auto condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  };
  ASSERT_TRUE(kept.Set("home.delay", "42"));
  saver.Changed();
  ASSERT_TRUE(waitFor([&] { return attemptCount() >= 1; }));
  ASSERT_TRUE(waitFor([&] { return saver.KeepsFailing(); })) << "the second failure is shown";
  // The failure is shown from the second failure on, so the attempt count at that moment is
  // kSaveFailuresShown.
  EXPECT_EQ(attemptCount(), static_cast<size_t>(kSaveFailuresShown));
  {
    std::lock_guard guard(lock);
    // The gap must be at least RetryDelayMs(1), which is 1000 ms.
    EXPECT_GE(attempts[1] - attempts[0], std::chrono::milliseconds(SaveSchedule::RetryDelayMs(1)))
        << "a failure is retried after a pause, not at once";
    // Changed under the lock, because the wrapped replace reads this flag on the saver's thread
    // while holding the same lock.
    file.replaceable = true;
  }
  // No Set or Changed is made here: the saver's own retry must write the value.
  ASSERT_TRUE(waitFor([&] { return !kept.Unsaved(); })) << "retried without a new change";
  EXPECT_FALSE(saver.KeepsFailing());
  ASSERT_TRUE(file.content);
  EXPECT_EQ(ParseSettings(Bytes(*file.content)), (Settings{{"home.delay", "42"}}));
  saver.Stop();
}

}  // namespace
}  // namespace velmora::runtime
