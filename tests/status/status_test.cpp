// The status line: the sentence for what stands in the way, shown and hidden
// with its strip, a writer overtaken by another, and on the simulated
// Windows: the game looked for while a toggle is on (by the toggles, the
// user-interface thread's checks and a window's opening), its process's
// elevation against the helper's, its window stretched by the system, and
// the offer to start the helper as administrator.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "state/globals.h"
#include "status/game_status.h"
#include "status/status_line.h"
#include "tests/app/program_test.h"
#include "tests/fake/sim_system.h"
#include "tests/i686/run_to_end.h"
#include "ui/mode_window_actions.h"
#include "ui/status_checks.h"

extern "C" void HomeStatusClicked();

namespace velmora {
namespace {

// The sentence with its placeholder filled, as the user reads it.
std::string Filled(std::string pattern, const std::string& insert) {
  const size_t at = pattern.find('%');
  return at == std::string::npos ? pattern : pattern.replace(at, 1, insert);
}

std::string Sentence(uint32_t facts, int32_t scale) {
  char* text = StatusSentence(facts, scale);
  std::string sentence = text;
  rt::Free(text);
  return sentence;
}

class StatusTest : public test::ProgramTest {
 protected:
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
    EXPECT_EQ(system.OpenHandles(), 0);
  }

  // The status line as the user sees it: its text while its strip shows,
  // nothing while it is hidden.
  std::string Shown(const ModeWindow& window) const {
    const bool visible = runtime.ReadProperty(window.ids.window, window.ids.statusStrip, kPropertyVisible) != 0;
    const std::string text = runtime.Text(window.ids.window, window.ids.statusLine, kPropertyText).value_or("");
    EXPECT_EQ(visible, !text.empty()) << "the strip shows exactly while there is a sentence";
    return visible ? text : "";
  }
  void SetSwitch(const ModeWindow& window, uint32_t toggle, bool on) {
    runtime.WriteProperty(window.ids.window, toggle, kPropertyOnOff, on ? 1 : 0);
  }
  int32_t StartGame() {
    system.AddProcess({.id = 40, .name = "GameApp.exe"});
    return system.AddWindow({.processId = 40, .className = "Stage", .rect = {40, 60, 840, 660}});
  }

  sim::System system{runtime};
  const ModeWindow home = WindowOf(Mode::Home);
  const ModeWindow cafe = WindowOf(Mode::Cafe);
  const std::string noGame = Filled(ids::kStatusNoGame, "GameApp.exe");
};

TEST_F(StatusTest, OneSentenceForTheFirstThingInTheWay) {
  struct Case {
    const char* name;
    uint32_t facts;
    int32_t scale;
    std::string sentence;
  } cases[] = {
      {"nothing", 0, 100, ""},
      {"no game, naming the process looked for", kStatusNoGame, 0, Filled(ids::kStatusNoGame, "GameApp.exe")},
      {"no game comes first", kStatusNoGame | kStatusLobbyPicturesUnwritable | kStatusGameStretched, 150,
       Filled(ids::kStatusNoGame, "GameApp.exe")},
      {"elevated before refused and stretched",
       kStatusGameElevated | kStatusGameProcessRefused | kStatusGameStretched, 150, ids::kStatusGameElevated},
      {"refused before stretched", kStatusGameProcessRefused | kStatusGameStretched, 200,
       ids::kStatusGameProcessRefused},
      {"stretched 125 %", kStatusGameStretched, 125, Filled(ids::kStatusGameStretched, "125%")},
      {"stretched 150 %, before the pictures", kStatusGameStretched | kStatusArrowPicturesUnwritable, 150,
       Filled(ids::kStatusGameStretched, "150%")},
      {"stretched 200 %", kStatusGameStretched, 200, Filled(ids::kStatusGameStretched, "200%")},
      {"stretched before maximised", kStatusGameStretched | kStatusGameMaximised, 150,
       Filled(ids::kStatusGameStretched, "150%")},
      {"maximised, before the pictures", kStatusGameMaximised | kStatusLobbyPicturesUnwritable, 100,
       ids::kStatusGameMaximised},
      {"full-screen", kStatusGameFullScreen | kStatusArrowPicturesUnwritable, 100, ids::kStatusGameFullScreen},
      {"resized", kStatusGameResized | kStatusArrowPicturesUnwritable, 100, ids::kStatusGameResized},
      {"F10's pictures", kStatusArrowPicturesUnwritable, 0, ids::kStatusPicturesUnwritable},
      {"F3's pictures", kStatusLobbyPicturesUnwritable, 0, ids::kStatusPicturesUnwritable},
  };
  for (const Case& c : cases) EXPECT_EQ(Sentence(c.facts, c.scale), c.sentence) << c.name;
  EXPECT_EQ(std::string(ids::kStatusNoGame).find('%') != std::string::npos, true) << "the sentence names the process";
}

TEST_F(StatusTest, TheStripShowsWhileThereIsSomethingToSayAndEachWindowHasItsOwn) {
  EXPECT_EQ(Shown(home), "");
  SetStatusFacts(home, kStatusLobbyPicturesUnwritable, kStatusLobbyPicturesUnwritable);
  EXPECT_EQ(Shown(home), ids::kStatusPicturesUnwritable);
  EXPECT_EQ(Shown(cafe), "");
  SetStatusFacts(home, kStatusGameFacts, kStatusGameStretched, 150);
  EXPECT_EQ(Shown(home), Filled(ids::kStatusGameStretched, "150%"));
  SetStatusFacts(home, kStatusGameFacts, kStatusGameStretched, 125);
  EXPECT_EQ(Shown(home), Filled(ids::kStatusGameStretched, "125%")) << "a new scale is said at once";
  SetStatusFacts(home, kStatusGameFacts, 0, 100);
  EXPECT_EQ(Shown(home), ids::kStatusPicturesUnwritable);
  SetStatusFacts(home, kStatusLobbyPicturesUnwritable, 0);
  EXPECT_EQ(Shown(home), "");
}

// A writer overtaken by another (its facts read, then another thread
// changing them and writing the new sentence before the first one's write
// lands) writes again: the line ends with the sentence of the latest facts.
TEST_F(StatusTest, AWriterOvertakenByAnotherWritesAgain) {
  bool overtaken = false;
  runtime.beforeTextWrite = [&](uint32_t, uint32_t unit) {
    if (unit != home.ids.statusLine || overtaken) return;
    overtaken = true;
    SetStatusFacts(home, kStatusNoGame, kStatusNoGame);  // as another thread would, in between
  };
  SetStatusFacts(home, kStatusArrowPicturesUnwritable, kStatusArrowPicturesUnwritable);
  EXPECT_TRUE(overtaken);
  EXPECT_EQ(Shown(home), noGame);
}

// Whichever toggle is on.
class NoGameTest : public StatusTest, public ::testing::WithParamInterface<uint32_t ids::ModeWindowIds::*> {};

TEST_P(NoGameTest, IsSaidWhileAToggleIsOnAndGoesOnceTheGameIsFound) {
  const uint32_t toggle = home.ids.*GetParam();
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), "") << "no toggle on: nothing in the way";
  SetSwitch(home, toggle, true);
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), noGame);
  EXPECT_EQ(Shown(cafe), "") << "the other window has no toggle on";
  EXPECT_EQ(globals.home.gameWindow.load(), -1);

  const int32_t game = StartGame();
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), "");
  EXPECT_EQ(globals.home.gameWindow.load(), game) << "the loops find the game the check found";
  EXPECT_EQ(test::RectOf(*globals.home.gameRect), (std::array<int32_t, 4>{40, 60, 840, 660}));

  system.DestroyWindow(game);
  StatusLineClicked(home);  // a click looks again at once
  EXPECT_EQ(Shown(home), noGame);
  SetSwitch(home, toggle, false);
  ClearWhatNoLongerApplies(home);
  EXPECT_EQ(Shown(home), "") << "nothing to say once every toggle is off";
}

INSTANTIATE_TEST_SUITE_P(Toggles, NoGameTest,
                         ::testing::Values(&ids::ModeWindowIds::arrowPlayToggle, &ids::ModeWindowIds::keyRepeatToggle,
                                           &ids::ModeWindowIds::autoStartToggle));

// The checks on the clock keep the game's window while it shows, with no
// process snapshot; once it is gone or hidden they look afresh, and find a
// game started again. A click looks afresh whatever the window.
TEST_F(StatusTest, ChecksOnTheClockKeepTheGameWhileItShows) {
  const auto snapshots = [&] { return runtime.DllCalls(kDllCreateToolhelp32Snapshot).size(); };
  SetSwitch(home, home.ids.autoStartToggle, true);
  const int32_t game = StartGame();
  CheckModeWindowsNow();
  EXPECT_EQ(globals.home.gameWindow.load(), game);
  const size_t afterFirst = snapshots();
  system.ChangeWindow(game, [](sim::Window& w) { w.rect = {10, 20, 810, 620}; });
  CheckModeWindowsNow();
  CheckModeWindowsNow();
  EXPECT_EQ(snapshots(), afterFirst) << "the window still shows: no snapshot";
  EXPECT_EQ(test::RectOf(*globals.home.gameRect), (std::array<int32_t, 4>{10, 20, 810, 620})) << "moved";
  StatusLineClicked(home);
  EXPECT_EQ(snapshots(), afterFirst + 1) << "a click looks afresh";

  system.DestroyWindow(game);
  system.RemoveProcess(40);
  system.AddProcess({.id = 41, .name = "GameApp.exe"});
  const int32_t again = system.AddWindow({.processId = 41, .className = "Stage", .rect = {0, 0, 800, 600}});
  CheckModeWindowsNow();
  EXPECT_EQ(globals.home.gameWindow.load(), again) << "the game started again is found";

  system.ChangeWindow(again, [](sim::Window& w) { w.visible = false; });
  CheckModeWindowsNow();
  EXPECT_EQ(globals.home.gameWindow.load(), -1) << "a hidden window is looked up afresh, and is not found";
  EXPECT_EQ(Shown(home), noGame);
}

// A mode window opened again while its toggles run (closing it leaves them
// on) starts with the runtime's empty status line and says again what
// stands in the way, though nothing changed; opened with every toggle off, a
// missing game is nothing to say yet.
TEST_F(StatusTest, AWindowOpeningSaysAgainWhatStandsInTheWay) {
  ModeWindowCreated(cafe);
  EXPECT_EQ(Shown(cafe), "");
  SetSwitch(cafe, cafe.ids.autoStartToggle, true);
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(cafe), noGame);
  // Closed and opened again: the runtime gives the line its described values.
  runtime.WriteProperty(cafe.ids.window, cafe.ids.statusStrip, kPropertyVisible, 0);
  runtime.WriteText(cafe.ids.window, cafe.ids.statusLine, kPropertyText, "");
  ModeWindowCreated(cafe);
  EXPECT_EQ(Shown(cafe), noGame);
}

// The game found, its process's token against the helper's own.
TEST_F(StatusTest, AGameRunningAsAdministratorWhileTheHelperIsNotIsSaid) {
  struct Case {
    const char* name;
    bool gameElevated, refuses, helperElevated;
    std::string sentence;
  } cases[] = {
      {"game elevated, helper not", true, false, false, ids::kStatusGameElevated},
      {"game cannot be opened", false, true, false, ids::kStatusGameProcessRefused},
      {"elevated and cannot be opened: what can be seen is said", true, true, false, ids::kStatusGameProcessRefused},
      {"both not elevated", false, false, false, ""},
      {"both elevated", true, false, true, ""},
      {"helper elevated, game not", false, false, true, ""},
      {"cannot be opened by an elevated helper: protected, keys arrive", false, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.RemoveProcess(40);
    system.AddProcess({.id = 40, .name = "GameApp.exe", .elevated = c.gameElevated, .refusesQuery = c.refuses});
    if (system.ZOrder().empty()) system.AddWindow({.processId = 40, .className = "Stage"});
    system.helperElevated = c.helperElevated;
    CheckGame(home);
    EXPECT_EQ(Shown(home), c.sentence);
  }
}

// A game that is not DPI aware, on a monitor above 96 DPI: the system draws
// it larger than its own rectangle says.
TEST_F(StatusTest, AGameStretchedByTheSystemIsSaidWithItsScale) {
  struct Case {
    const char* name;
    win32_types::Rect seen;
    std::optional<win32_types::Rect> own;
    std::string sentence;
  } cases[] = {
      {"125 %", {100, 100, 1100, 850}, win32_types::Rect{80, 80, 880, 680}, Filled(ids::kStatusGameStretched, "125%")},
      {"150 %", {0, 0, 1200, 900}, win32_types::Rect{0, 0, 800, 600}, Filled(ids::kStatusGameStretched, "150%")},
      {"200 %, pixels doubled", {40, 60, 1640, 1260}, win32_types::Rect{20, 30, 820, 630}, Filled(ids::kStatusGameStretched, "200%")},
      {"175 % of an odd width", {0, 0, 1402, 1051}, win32_types::Rect{0, 0, 801, 600}, Filled(ids::kStatusGameStretched, "175%")},
      {"equal", {40, 60, 840, 660}, std::nullopt, ""},
      {"moved but the same size", {40, 60, 840, 660}, win32_types::Rect{32, 48, 832, 648}, ""},
      {"a width of nothing: the heights", {50, 0, 50, 900}, win32_types::Rect{50, 0, 50, 600}, Filled(ids::kStatusGameStretched, "150%")},
  };
  system.AddProcess({.id = 40, .name = "GameApp.exe"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t window : system.ZOrder()) system.DestroyWindow(window);
    system.AddWindow({.processId = 40, .className = "Stage", .rect = c.seen, .ownRect = c.own});
    CheckGame(cafe);
    EXPECT_EQ(Shown(cafe), c.sentence);
    EXPECT_EQ(test::RectOf(*globals.cafe.gameRect), (std::array<int32_t, 4>{c.seen.left, c.seen.top, c.seen.right,
                                                                             c.seen.bottom}))
        << "the helper keeps working in the pixels it sees";
  }
}

// The watched places are offsets from the game window's corner, measured on
// its original size: a game maximised, full-screen or resized is said with
// what to do, and the line clears once the window is back at its size.
TEST_F(StatusTest, AGameWindowNotAtItsOriginalSizeIsSaidWithWhatToDo) {
  struct Case {
    const char* name;
    win32_types::Rect rect;
    bool maximised;
    bool minimised;
    std::optional<win32_types::Rect> own;
    std::string sentence;
  } cases[] = {
      {"its size", {40, 60, 840, 660}, false, false, std::nullopt, ""},
      {"its size in a thicker frame", {40, 60, 856, 689}, false, false, std::nullopt, ""},
      {"maximised", {-8, -8, 1928, 1048}, true, false, std::nullopt, ids::kStatusGameMaximised},
      {"full-screen", {0, 0, 1920, 1080}, false, false, std::nullopt, ids::kStatusGameFullScreen},
      {"full-screen on a second monitor's left", {-1920, 0, 0, 1080}, false, false, std::nullopt,
       ids::kStatusGameResized},
      {"made larger", {40, 60, 1064, 828}, false, false, std::nullopt, ids::kStatusGameResized},
      {"made smaller", {40, 60, 640, 510}, false, false, std::nullopt, ids::kStatusGameResized},
      {"only wider", {40, 60, 900, 660}, false, false, std::nullopt, ids::kStatusGameResized},
      {"minimised: nothing shows, nothing to say", {-32000, -32000, -31840, -31972}, false, true, std::nullopt, ""},
      {"stretched at its size: the scale is said", {0, 0, 1200, 900}, false, false, win32_types::Rect{0, 0, 800, 600},
       Filled(ids::kStatusGameStretched, "150%")},
      {"stretched and resized: the scale first", {0, 0, 1500, 1125}, false, false,
       win32_types::Rect{0, 0, 1000, 750}, Filled(ids::kStatusGameStretched, "150%")},
  };
  system.AddProcess({.id = 40, .name = "GameApp.exe"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t window : system.ZOrder()) system.DestroyWindow(window);
    system.AddWindow({.processId = 40, .className = "Stage", .rect = c.rect, .ownRect = c.own,
                      .minimised = c.minimised, .maximised = c.maximised});
    CheckGame(home);
    EXPECT_EQ(Shown(home), c.sentence);
  }

  // Maximised while F10 plays: the checks of the user-interface thread say
  // so; restored, the line clears.
  for (int32_t window : system.ZOrder()) system.DestroyWindow(window);
  const int32_t game = StartGame();
  SetSwitch(home, home.ids.arrowPlayToggle, true);
  CheckGame(home);
  EXPECT_EQ(Shown(home), "");
  system.ChangeWindow(game, [](sim::Window& w) { w.rect = {-8, -8, 1928, 1048}, w.maximised = true; });
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), ids::kStatusGameMaximised);
  system.ChangeWindow(game, [](sim::Window& w) { w.rect = {40, 60, 840, 660}, w.maximised = false; });
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), "");
  SetSwitch(home, home.ids.arrowPlayToggle, false);
}

// The game's window closing while its rectangle is read, its process
// ending between the lookup and the look at its token: nothing is said that
// is not known, and nothing breaks.
TEST_F(StatusTest, AGameGoingWhileItIsLookedAtLeavesNothingWrongSaid) {
  system.AddProcess({.id = 40, .name = "GameApp.exe", .elevated = true});
  const int32_t game = system.AddWindow({.processId = 40, .className = "Stage", .ownRect = win32_types::Rect{0, 0, 10, 10}});
  system.betweenRectReads = [&](int32_t window) { system.DestroyWindow(window); };
  CheckGame(home);
  EXPECT_EQ(Shown(home), ids::kStatusGameElevated) << "known before it closed";
  EXPECT_EQ(globals.home.gameScalePercent.load(), 0) << "its scale was not read";
  EXPECT_FALSE(system.WindowOf(game));
  system.betweenRectReads = nullptr;

  system.AddWindow({.processId = 40, .className = "Stage"});
  system.beforeEnumerate = [&](int32_t) { system.RemoveProcess(40); };  // after the process snapshot
  CheckGame(home);
  EXPECT_EQ(Shown(home), "") << "a process that is gone is neither elevated nor refusing";
}

// The offer's thread as the test holds it: started by the click, run when
// the test says (the system's prompt answered).
rt::ThreadRoutine offerRoutine = nullptr;
void RunOffer() { offerRoutine(nullptr); }

// The click on a line that says the game runs as administrator offers the
// system's prompt on a thread of its own (the user-interface thread goes on:
// windows and hotkeys work while the prompt is open), one prompt at a time;
// yes ends this helper (the new one runs), no keeps it.
TEST_F(StatusTest, TheLineOffersToStartTheHelperAsAdministratorOffTheUserInterfaceThread) {
  int offers = 0;
  bool accepted = false;
  constexpr intptr_t kOfferThread = 0x7700;
  int threadsStarted = 0, threadsClosed = 0;
  runtime.SetCore(kCoreRunAsAdministrator, [&](std::span<const Arg>) -> int64_t { return ++offers, accepted; });
  runtime.SetDll(kDllCreateThread, [&](std::span<const intptr_t> a) -> intptr_t {
    offerRoutine = reinterpret_cast<rt::ThreadRoutine>(a[2]);
    ++threadsStarted;
    return kOfferThread;
  });
  const fake::Runtime::DllFunction simClose = runtime.DllFunctionOf(kDllCloseHandle);
  runtime.SetDll(kDllCloseHandle, [&](std::span<const intptr_t> a) -> intptr_t {
    if (a[0] != kOfferThread) return simClose(a);
    return ++threadsClosed, 1;
  });
  system.AddProcess({.id = 40, .name = "GameApp.exe", .elevated = true});
  system.AddWindow({.processId = 40, .className = "Stage", .ownRect = win32_types::Rect{0, 0, 400, 300}});

  EXPECT_FALSE(i686::RunToEnd(&HomeStatusClicked).ended);
  EXPECT_EQ(Shown(home), ids::kStatusGameElevated);
  EXPECT_EQ(offers, 0) << "the click returns before the prompt: the user-interface thread never waits for it";
  EXPECT_EQ(threadsStarted, 1);
  EXPECT_EQ(threadsClosed, 1);
  EXPECT_FALSE(i686::RunToEnd(&HomeStatusClicked).ended);
  EXPECT_EQ(threadsStarted, 1) << "a prompt is open already";

  EXPECT_FALSE(i686::RunToEnd(&RunOffer).ended) << "said no: the helper goes on";
  EXPECT_EQ(offers, 1);
  accepted = true;
  EXPECT_FALSE(i686::RunToEnd(&HomeStatusClicked).ended);
  ASSERT_EQ(threadsStarted, 2) << "answered: the line offers again";
  EXPECT_TRUE(i686::RunToEnd(&RunOffer).ended) << "the new helper runs: this one ends";
  EXPECT_EQ(offers, 2);
  globals.elevationOffered.store(0);  // that thread ended with the program

  system.RemoveProcess(40);
  system.AddProcess({.id = 40, .name = "GameApp.exe", .refusesQuery = true});
  EXPECT_FALSE(i686::RunToEnd(&HomeStatusClicked).ended);
  EXPECT_EQ(Shown(home), ids::kStatusGameProcessRefused);
  EXPECT_EQ(threadsStarted, 2) << "only the elevated game is answered by starting the helper so";
}

// Saving the settings keeps failing: both lines say so, until a save works.
TEST_F(StatusTest, ASettingsFileThatCannotBeSavedIsShownOnBothLinesUntilASaveWorks) {
  bool failing = true;
  runtime.SetCore(kCoreSettingsUnsaved, [&](std::span<const Arg>) -> int64_t { return failing; });
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), ids::kStatusSettingsUnsaved);
  EXPECT_EQ(Shown(cafe), ids::kStatusSettingsUnsaved);
  SetSwitch(home, home.ids.arrowPlayToggle, true);
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), Filled(ids::kStatusNoGame, "GameApp.exe")) << "what stops play comes first";
  SetSwitch(home, home.ids.arrowPlayToggle, false);
  ClearWhatNoLongerApplies(home);
  EXPECT_EQ(Shown(home), ids::kStatusSettingsUnsaved);
  failing = false;
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), "");
  EXPECT_EQ(Shown(cafe), "");
}

TEST_F(StatusTest, ChecksStopOnceTheProgramEnds) {
  SetSwitch(home, home.ids.arrowPlayToggle, true);
  globals.ending.store(1);
  CheckModeWindowsNow();
  EXPECT_EQ(Shown(home), "");
  EXPECT_TRUE(runtime.DllCalls(kDllEnumWindows).empty());
  globals.ending.store(0);
}

}  // namespace
}  // namespace velmora
