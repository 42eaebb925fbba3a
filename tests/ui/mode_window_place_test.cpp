// A mode window kept in sight on the simulated Windows: placed beside the
// game when it opens and at every status check, the user's own place kept
// across starts, and, where no room exists, a flash for a new sentence and a
// sound for each hotkey's switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/ui/settings_store.h"
#include "tests/fake/sim_system.h"
#include "tests/ui/stand_ins.h"
#include "ui/mode_window_actions.h"
#include "ui/status_checks.h"

extern "C" {
void HomeWindowCreated();
void HomeWindowMoved();
void CafeWindowCreated();
void CafeWindowMoved();
}

namespace velmora {
namespace {

using win32_types::Rect;

// Left, top, right, bottom: compared and printed by the test framework.
std::array<int32_t, 4> Edges(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

Rect Box(int32_t left, int32_t top, int32_t width, int32_t height) { return {left, top, left + width, top + height}; }
ScreenRect Screen(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}
DisplayArea Monitor(int32_t left, int32_t top, int32_t width, int32_t height, ScreenRect work) {
  return {Screen(left, top, width, height), work};
}
bool SharesPixel(const Rect& a, const ScreenRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
bool SharesPixel(const Rect& a, const Rect& b) { return SharesPixel(a, ScreenRect{b.left, b.top, b.right, b.bottom}); }
bool Within(const Rect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

using test::SettingsStore;

const DisplayArea kSmall = Monitor(0, 0, 1366, 768, Screen(0, 0, 1366, 728));
const DisplayArea kLarge = Monitor(0, 0, 1920, 1080, Screen(0, 0, 1920, 1040));
const DisplayArea kSecondRight = Monitor(1920, 0, 1366, 768, Screen(1920, 0, 1366, 728));
const DisplayArea kSecondLeft = Monitor(-1366, 0, 1366, 768, Screen(-1366, 0, 1366, 728));
// The home window at 96 DPI where its description puts it.
const Rect kOpened = Box(50, 50, 330, 258);

// One run of the program with the home window open on the simulated
// desktop beside a helper process and the game's process.
class ModeWindowPlaceTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    settings.Serve(runtime);
    runtime.SetCore(kCoreRegisterPlugin, [](auto) { return 1; });
    runtime.SetCore(kCorePictureFolder, [this](auto) {
      void* block = runtime.Allocate(2);
      std::memcpy(block, "C", 2);
      return reinterpret_cast<intptr_t>(block);
    });
    runtime.SetDll(kDllSetTimer, [](std::span<const intptr_t>) { return intptr_t{0x7001}; });
    system.AddProcess({.id = 5, .name = "Velmora.exe"});
    system.AddProcess({.id = 40, .name = "GameApp.exe"});
    helper = system.AddWindow({.processId = 5, .className = "VelmoraWindow", .rect = kOpened});
    system.MakeForeground(helper);
    system.OpenOwnWindow(window.ids.window, helper);
  }
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
  }

  int32_t AddGame(Rect rect) {
    return system.AddWindow({.processId = 40, .className = "Stage", .title = "Dance", .rect = rect});
  }
  void MoveGame(int32_t game, Rect rect) {
    system.ChangeWindow(game, [&](sim::Window& w) { w.rect = rect; });
  }
  Rect HelperRect() const { return system.WindowOf(helper)->rect; }
  // The user drags the window: the system moves it, then its moved event runs.
  void Drag(Rect to) {
    system.ChangeWindow(helper, [&](sim::Window& w) { w.rect = to; });
    HomeWindowMoved();
  }
  // Every SetWindowPos on the helper's window moved it only: no size, no
  // place in the stacking, no activation.
  void ExpectOnlyMovedWithoutFocus() {
    for (const auto& call : runtime.DllCalls(kDllSetWindowPos)) {
      if (call[0] != helper) continue;
      EXPECT_EQ(static_cast<uint32_t>(call[6]),
                win32_types::kSwpNoSize | win32_types::kSwpNoZOrder | win32_types::kSwpNoActivate);
    }
  }
  // Runs the three hotkeys' actions as their threads would.
  void PressHotkeys() {
    const List<HotkeyRecord>& table = *globals.hotkeyTable;
    for (int32_t i = 0; i < table.count; ++i) table.items[i].action(nullptr);
  }
  bool Switched(uint32_t toggle) const { return runtime.ReadProperty(window.ids.window, toggle, kPropertyOnOff) == 1; }

  SettingsStore settings;
  sim::System system{runtime};
  const ModeWindow window = WindowOf(Mode::Home);
  int32_t helper = 0;
};

// The desktops and games of the placement rule's table, through the
// window's opening on the simulated system.
TEST_F(ModeWindowPlaceTest, OpeningPlacesTheWindowBesideTheGameOrLeavesItWhereNoRoomExists) {
  struct Case {
    const char* what;
    std::vector<DisplayArea> displays;
    Rect game;
    bool room;
  };
  const Case cases[] = {
      {"1366: game at (40,40)", {kSmall}, Box(40, 40, 800, 600), true},
      {"1366: game centred", {kSmall}, Box(283, 84, 800, 600), false},
      {"1366: game at the right edge", {kSmall}, Box(566, 84, 800, 600), true},
      {"1366: game filling the screen", {kSmall}, Box(0, 0, 1366, 768), false},
      {"1920: game at (40,40)", {kLarge}, Box(40, 40, 800, 600), true},
      {"1920: game centred", {kLarge}, Box(560, 240, 800, 600), true},
      {"1920: game at the right edge", {kLarge}, Box(1120, 240, 800, 600), true},
      {"1920: game filling the screen", {kLarge}, Box(0, 0, 1920, 1080), false},
      {"two: game filling the primary, second on the right", {kLarge, kSecondRight}, Box(0, 0, 1920, 1080), true},
      {"two: game filling the primary, second on the left", {kLarge, kSecondLeft}, Box(0, 0, 1920, 1080), true},
      {"two: game spanning both", {kLarge, kSecondRight}, Box(1500, 40, 800, 600), true},
      {"two: game filling both", {kLarge, kSecondRight}, Box(0, 0, 3286, 1080), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system.SetDisplays(c.displays);
    system.ChangeWindow(helper, [](sim::Window& w) { w.rect = kOpened; });
    const int32_t game = AddGame(c.game);
    HomeWindowCreated();
    const Rect placed = HelperRect();
    EXPECT_EQ(placed.right - placed.left, 330);
    EXPECT_EQ(placed.bottom - placed.top, 258);
    if (c.room) {
      EXPECT_FALSE(SharesPixel(placed, c.game)) << ::testing::PrintToString(Edges(placed));
      EXPECT_TRUE(std::any_of(c.displays.begin(), c.displays.end(),
                              [&](const DisplayArea& d) { return Within(placed, d.work); }))
          << ::testing::PrintToString(Edges(placed));
      EXPECT_EQ(window.state.underGame.load(), 0);
      if (!SharesPixel(kOpened, c.game)) {
        EXPECT_EQ(Edges(placed), Edges(kOpened)) << "(50,50) is free: it stays there";
      }
    } else {
      EXPECT_EQ(Edges(placed), Edges(kOpened)) << "no room: where it was";
      EXPECT_EQ(window.state.underGame.load(), 1);
    }
    EXPECT_EQ(system.Foreground(), game) << "the game is brought forward, the window never";
    system.DestroyWindow(game);
  }
  ExpectOnlyMovedWithoutFocus();
}

// Where no room exists the user still learns what he would miss: a new
// sentence flashes the taskbar button, each hotkey's switch sounds, the
// sound for on apart from the sound for off. With room, neither.
TEST_F(ModeWindowPlaceTest, WithoutRoomANewSentenceFlashesAndEachHotkeySwitchSounds) {
  // Centred on a small screen at its own size: no room beside it, and no
  // sentence about its size either.
  system.SetDisplays({kSmall});
  const int32_t game = AddGame(Box(283, 84, 800, 600));
  HomeWindowCreated();
  ASSERT_EQ(window.state.underGame.load(), 1);
  EXPECT_EQ(system.Flashes(), std::vector<uint32_t>{}) << "nothing is said yet";

  PressHotkeys();  // F10 on, F11 on, F3 on
  EXPECT_EQ(system.Sounds(), (std::vector<bool>{true, true, true}));
  PressHotkeys();  // and off again
  EXPECT_EQ(system.Sounds(), (std::vector<bool>{true, true, true, false, false, false}));

  // The game goes away while F10 is on: "no game" is new, but the window is
  // no longer under anything once the check has placed it.
  runtime.WriteProperty(window.ids.window, window.ids.arrowPlayToggle, kPropertyOnOff, 1);
  system.ChangeWindow(game, [](sim::Window& w) { w.visible = false; });
  CheckModeWindowsNow();
  EXPECT_EQ(window.state.underGame.load(), 0);
  EXPECT_EQ(system.Flashes(), std::vector<uint32_t>{}) << "a game gone covers nothing: its sentence is seen";
  // The game's window shows again where it was: covered again, with
  // the "no game" sentence gone. A sentence said while covered flashes.
  system.ChangeWindow(game, [](sim::Window& w) { w.visible = true; });
  CheckModeWindowsNow();
  ASSERT_EQ(window.state.underGame.load(), 1);
  const size_t flashesBefore = system.Flashes().size();
  system.RemoveProcess(40);
  system.DestroyWindow(game);
  const int32_t stretched = system.AddWindow(
      {.processId = 41, .className = "Stage", .rect = Box(0, 0, 1366, 768), .ownRect = Rect{0, 0, 911, 512}});
  system.AddProcess({.id = 41, .name = "GameApp.exe"});
  CheckModeWindowsNow();  // the stretched game found: a new sentence under it
  EXPECT_EQ(system.Flashes().size(), flashesBefore + 1);
  EXPECT_EQ(system.Flashes().back(), window.ids.window);
  CheckModeWindowsNow();  // nothing new: no flash
  EXPECT_EQ(system.Flashes().size(), flashesBefore + 1);

  // Room again (a second monitor): no sound for hotkeys, no flash.
  system.SetDisplays({kSmall, Monitor(1366, 0, 1366, 768, Screen(1366, 0, 1366, 728))});
  CheckModeWindowsNow();
  EXPECT_EQ(window.state.underGame.load(), 0);
  EXPECT_FALSE(SharesPixel(HelperRect(), system.WindowOf(stretched)->rect));
  const size_t soundsBefore = system.Sounds().size();
  PressHotkeys();
  EXPECT_EQ(system.Sounds().size(), soundsBefore);
  ExpectOnlyMovedWithoutFocus();
}

// A window opening under a game that already has something to say flashes
// at once: the sentence was never seen.
TEST_F(ModeWindowPlaceTest, OpeningUnderAGameWithASentenceFlashesOnce) {
  system.SetDisplays({kSmall});
  system.AddWindow({.processId = 40, .className = "Stage", .rect = Box(0, 0, 1366, 768), .ownRect = Rect{0, 0, 683, 384}});
  HomeWindowCreated();
  EXPECT_EQ(window.state.underGame.load(), 1);
  EXPECT_EQ(system.Flashes(), std::vector<uint32_t>{window.ids.window});
}

// The user's own place: kept across starts, per edition, and the window
// moved only when the game comes over where it lies.
TEST_F(ModeWindowPlaceTest, TheUsersPlaceIsKeptAndGivenUpOnlyWhileTheGameLiesOverIt) {
  system.SetDisplays({kLarge});
  const int32_t game = AddGame(Box(40, 40, 800, 600));
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(840, 40, 330, 258)));

  Drag(Box(1200, 700, 330, 258));
  EXPECT_EQ(settings.kept["home.place"], "1200,700");
  EXPECT_EQ(settings.kept.count("cafe.place"), 0u) << "per edition";
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1200, 700, 330, 258))) << "the user's place is free: it stays";

  // The game comes over it: placed beside the game. The game moves on over
  // that place: the window goes home, free again. A place clear of the game
  // is never left: the window made way only when the game came over it.
  MoveGame(game, Box(1000, 400, 800, 600));
  CheckModeWindowsNow();
  const Rect beside = HelperRect();
  EXPECT_FALSE(SharesPixel(beside, system.WindowOf(game)->rect)) << ::testing::PrintToString(Edges(beside));
  EXPECT_EQ(Edges(beside), Edges(Box(670, 400, 330, 258))) << "left of it: the right has no room";
  MoveGame(game, Box(400, 40, 800, 600));
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1200, 700, 330, 258)));
  MoveGame(game, Box(40, 40, 800, 600));
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1200, 700, 330, 258)));
  EXPECT_EQ(runtime.DllCalls(kDllSetWindowPos).size(), 3u) << "beside the game at the opening and later, then home";
  EXPECT_EQ(settings.kept["home.place"], "1200,700") << "the helper's own moves are not the user's";

  // The next start: the window opens at (50,50) and goes to the user's place.
  test::EndProgramCleanly(runtime);
  test::ResetGlobals();
  InitGlobals();
  system.ChangeWindow(helper, [](sim::Window& w) { w.rect = kOpened; });
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1200, 700, 330, 258)));

  // A kept place on a monitor no longer there is not used.
  settings.kept["home.place"] = "2500,100";
  system.ChangeWindow(helper, [](sim::Window& w) { w.rect = kOpened; });
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(840, 40, 330, 258)));
  ExpectOnlyMovedWithoutFocus();
}

// A place left of the primary monitor has negative coordinates: kept and
// read back as they are.
TEST_F(ModeWindowPlaceTest, APlaceOnAMonitorLeftOfThePrimaryIsKeptWithItsSigns) {
  system.SetDisplays({kLarge, kSecondLeft});
  HomeWindowCreated();
  Drag(Box(-1000, 100, 330, 258));
  EXPECT_EQ(settings.kept["home.place"], "-1000,100");
  system.ChangeWindow(helper, [](sim::Window& w) { w.rect = kOpened; });
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(-1000, 100, 330, 258)));
}

TEST_F(ModeWindowPlaceTest, AKeptPlaceThatIsNotTwoIntegersCountsAsNone) {
  system.SetDisplays({kLarge});
  for (const char* bad : {"", "1200", "1200,", ",700", "1200,700,3", "12a0,700", "1200;700", "99999999999,700", "+5,7",
                          "1200, 700"}) {
    SCOPED_TRACE(bad);
    settings.kept["home.place"] = bad;
    system.ChangeWindow(helper, [](sim::Window& w) { w.rect = kOpened; });
    HomeWindowCreated();
    EXPECT_EQ(Edges(HelperRect()), Edges(kOpened));
  }
  settings.kept["home.place"] = "-300,-2147483648";  // read, but off every screen
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(kOpened));
  settings.kept["home.place"] = "-0,1000";
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(0, 1000, 330, 258)));
}

// The game moving while toggles run: the window follows, no toggle changes,
// the focus stays with the game.
TEST_F(ModeWindowPlaceTest, TheGameMovingWhileAToggleRunsIsFollowedWithoutAToggleChanging) {
  system.SetDisplays({kLarge});
  const int32_t game = AddGame(Box(1000, 300, 800, 600));
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(kOpened));
  runtime.WriteProperty(window.ids.window, window.ids.arrowPlayToggle, kPropertyOnOff, 1);
  runtime.WriteProperty(window.ids.window, window.ids.autoStartToggle, kPropertyOnOff, 1);
  test::TakeToggleRuns();
  // Over the window each time but the last, which leaves its home free.
  for (const Rect& to : {Box(0, 0, 800, 600), Box(100, 100, 800, 600), Box(200, 150, 800, 600), Box(1100, 300, 800, 600)}) {
    MoveGame(game, to);
    CheckModeWindowsNow();
    const Rect now = HelperRect();
    EXPECT_FALSE(SharesPixel(now, to)) << ::testing::PrintToString(Edges(now));
    EXPECT_TRUE(Within(now, kLarge.work)) << ::testing::PrintToString(Edges(now));
    EXPECT_TRUE(Switched(window.ids.arrowPlayToggle));
    EXPECT_FALSE(Switched(window.ids.keyRepeatToggle));
    EXPECT_TRUE(Switched(window.ids.autoStartToggle));
    EXPECT_EQ(system.Foreground(), game);
  }
  EXPECT_EQ(Edges(HelperRect()), Edges(kOpened)) << "home again once the game has left it";
  EXPECT_EQ(runtime.DllCalls(kDllSetWindowPos).size(), 4u) << "it followed the game three times and came home";
  EXPECT_EQ(test::TakeToggleRuns(), std::vector<test::ToggleRun>{});
  ExpectOnlyMovedWithoutFocus();
}

// Another program (a window arranger, a test tool) moving the window where
// the game is not: left there, and not taken for the user's place.
TEST_F(ModeWindowPlaceTest, AWindowMovedByAnotherProgramIsLeftWhereTheGameIsNot) {
  system.SetDisplays({kLarge});
  AddGame(Box(1000, 300, 800, 600));
  HomeWindowCreated();
  system.ChangeWindow(helper, [](sim::Window& w) { w.rect = Box(50, 700, 330, 258); });
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(50, 700, 330, 258)));
  EXPECT_TRUE(runtime.DllCalls(kDllSetWindowPos).empty());
  EXPECT_EQ(settings.kept.count("home.place"), 0u);
}

// Monitors removed or added while the window is open: never left off every
// screen, never put under the game.
TEST_F(ModeWindowPlaceTest, MonitorsRemovedOrAddedNeverLeaveTheWindowOffEveryScreen) {
  system.SetDisplays({kLarge, kSecondRight});
  AddGame(Box(0, 0, 1920, 1080));
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1920, 0, 330, 258))) << "on the second monitor";
  system.SetDisplays({kLarge});  // the second monitor unplugged; the system left the window there
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(1590, 0, 330, 258))) << "no room, but back on a screen: on the game's";
  EXPECT_EQ(window.state.underGame.load(), 1);
  system.SetDisplays({kSmall});  // and a smaller one: it is brought onto it all the same
  CheckModeWindowsNow();
  const Rect now = HelperRect();
  EXPECT_TRUE(Within(now, kSmall.work)) << ::testing::PrintToString(Edges(now));
  system.SetDisplays({kSmall, kSecondLeft});  // a monitor plugged in on the left: room there
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(Box(-330, 0, 330, 258)));
  EXPECT_EQ(window.state.underGame.load(), 0);
  ExpectOnlyMovedWithoutFocus();
}

// Not open or minimised: nothing is moved.
TEST_F(ModeWindowPlaceTest, AWindowNotOpenOrMinimisedIsNotMoved) {
  system.SetDisplays({kLarge});
  AddGame(Box(40, 40, 800, 600));
  runtime.WriteProperty(window.ids.window, window.ids.windowUnit, kPropertySelected, kWindowMinimised);
  HomeWindowCreated();
  EXPECT_EQ(Edges(HelperRect()), Edges(kOpened));
  runtime.WriteProperty(window.ids.window, window.ids.windowUnit, kPropertySelected, kWindowNormal);
  system.OpenOwnWindow(window.ids.window, 0);
  CheckModeWindowsNow();
  EXPECT_EQ(Edges(HelperRect()), Edges(kOpened));
  EXPECT_TRUE(runtime.DllCalls(kDllSetWindowPos).empty());
}

}  // namespace
}  // namespace velmora
