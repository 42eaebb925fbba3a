// The settings a user tunes, saved by the mode windows' events and restored
// when a window is created at the next start, against a fake of the
// runtime's settings commands that keeps them as the file would.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/program_test.h"
#include "tests/ui/settings_store.h"
#include "ui/kept_settings.h"

extern "C" {
void HomeDelayChanged();
void HomeBeatChosen();
void CafeDelayChanged();
void CafeBeatChosen();
}

namespace velmora {
namespace {

using test::SettingsStore;

struct Edition {
  Mode mode;
  const char* described;  // the delay box's text in the description
  void (*delayChanged)();
  void (*beatChosen)();
};
const Edition kEditions[] = {{Mode::Home, "0", &HomeDelayChanged, &HomeBeatChosen},
                             {Mode::Cafe, "10", &CafeDelayChanged, &CafeBeatChosen}};

// One run of the program, from its start to its end: the global state made
// and released, and the window's controls with the described values, as the
// runtime gives them at the window's creation.
class ProgramRun {
 public:
  ProgramRun(SettingsStore& store, const Edition& edition) : edition_(edition), window_(WindowOf(edition.mode)) {
    store.Serve(runtime_);
    test::ResetGlobals();
    InitGlobals();
    runtime_.WriteText(window_.ids.window, window_.ids.delayEdit, kPropertyText, edition.described);
    Select(true);
    RestoreSettings(window_);
  }
  ~ProgramRun() { test::EndProgramCleanly(runtime_); }

  // The user typing into the delay box, and clicking a radio box.
  void Type(const std::string& text) {
    runtime_.WriteText(window_.ids.window, window_.ids.delayEdit, kPropertyText, text);
    edition_.delayChanged();
  }
  void Choose(bool automatic) {
    Select(automatic);
    edition_.beatChosen();
  }
  std::optional<std::string> Delay() const {
    return runtime_.Text(window_.ids.window, window_.ids.delayEdit, kPropertyText);
  }
  std::pair<int, int> Radios() {
    return {static_cast<int>(runtime_.ReadProperty(window_.ids.window, window_.ids.autoBeatRadio, kPropertySelected)),
            static_cast<int>(runtime_.ReadProperty(window_.ids.window, window_.ids.manualBeatRadio, kPropertySelected))};
  }

 private:
  void Select(bool automatic) {
    runtime_.WriteProperty(window_.ids.window, window_.ids.autoBeatRadio, kPropertySelected, automatic);
    runtime_.WriteProperty(window_.ids.window, window_.ids.manualBeatRadio, kPropertySelected, !automatic);
  }

  fake::Runtime runtime_;
  const Edition& edition_;
  const ModeWindow window_;
};

TEST(KeptSettingsTest, WhatTheUserSetIsBackAtTheNextStart) {
  struct Case {
    const char* name;
    std::string delay;
    bool automatic;
  } cases[] = {
      {"a number, 手动打P", "25", false},
      {"a text that is not a number, 自动打P", "\xbf\xec 7x", true},  // "快 7x"
      {"an emptied box, 手动打P", "", false},
  };
  for (const Edition& edition : kEditions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (edition.mode == Mode::Cafe ? " (café)" : " (home)"));
      SettingsStore store;
      {
        ProgramRun first(store, edition);
        EXPECT_EQ(first.Delay(), edition.described) << "nothing kept yet: the described text stays";
        EXPECT_EQ(first.Radios(), std::make_pair(1, 0));
        first.Choose(!c.automatic);  // changed twice, the last one counts
        first.Choose(c.automatic);
        first.Type(c.delay);
      }
      ProgramRun next(store, edition);
      EXPECT_EQ(next.Delay(), c.delay);
      EXPECT_EQ(next.Radios(), std::make_pair(c.automatic ? 1 : 0, c.automatic ? 0 : 1));
    }
  }
}

TEST(KeptSettingsTest, EachEditionKeepsItsOwnUnderItsOwnNames) {
  SettingsStore store;
  {
    ProgramRun home(store, kEditions[0]);
    home.Type("3");
    home.Choose(false);
    EXPECT_EQ(store.writes, (std::vector<std::string>{"home.delay=3", "home.beat=manual"}));
  }
  ProgramRun cafe(store, kEditions[1]);
  EXPECT_EQ(cafe.Delay(), "10");
  EXPECT_EQ(cafe.Radios(), std::make_pair(1, 0));
  cafe.Choose(true);
  EXPECT_EQ(store.writes.back(), "cafe.beat=auto");
}

TEST(KeptSettingsTest, AChoiceThatIsNeitherLeavesTheDescribedOne) {
  for (const char* kept : {"", "Manual", "manual ", "1", "\xca\xd6\xb6\xaf"}) {
    SCOPED_TRACE(kept);
    SettingsStore store;
    store.kept["home.beat"] = kept;
    ProgramRun run(store, kEditions[0]);
    EXPECT_EQ(run.Radios(), std::make_pair(1, 0));
  }
}

}  // namespace
}  // namespace velmora
