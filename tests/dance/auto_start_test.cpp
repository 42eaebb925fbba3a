// Automatic ready and start on the test thread: prompts scripted by picture
// name, keys through the simulated SendInput, searches that take 5 ms.
#include <set>
#include <string>
#include <vector>

#include "dance/auto_start.h"
#include "input/user_input.h"
#include "platform/key_codes.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

using vk::kF5;
using vk::kReturn;

class AutoStartTest : public DanceTest {
 protected:
  void SetUp() override {
    DanceTest::SetUp();
    globals.home.gameWindow = game;
    StoreRect(*home.state.gameRect, 100, 100, 900, 700);
    SetSwitch(home, home.ids.autoStartToggle, true);
    // Another program in front: the loop brings the game forward.
    system.AddProcess({.id = 60, .name = "Notepad.exe"});
    system.MakeForeground(system.AddWindow({.processId = 60, .className = "Notepad"}));
    automation.findCostMs = 5;
    automation.answer = [this](const fake::FindCall& call) {
      return visible.count(call.pictures) ? "0," + std::to_string(call.left + 1) + "," + std::to_string(call.top + 1)
                                          : std::string();
    };
  }
  // Full presses (down, up) in order, with the time of each down.
  std::vector<std::pair<int, int64_t>> Presses() const {
    std::vector<std::pair<int, int64_t>> presses;
    for (const sim::KeyEvent& key : system.Keys()) {
      if (key.down()) presses.emplace_back(key.vk, key.sentAtTicks / 10000);
    }
    return presses;
  }

  // Exactly one press, F5, with its key-down between the two times.
  void ExpectOneF5Between(int64_t earliestMs, int64_t latestMs) const {
    const auto presses = Presses();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].first, kF5);
    EXPECT_GE(presses[0].second, earliestMs);
    EXPECT_LE(presses[0].second, latestMs);
  }

  ModeWindow home = WindowOf(Mode::Home);
  std::set<std::string> visible;  // the prompts on screen, by picture name
};

struct PromptCase {
  const char* name;
  std::set<std::string> visible;
  int64_t offAtMs;
  std::vector<std::pair<int, int64_t>> presses;  // key and time of its down event
  friend void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }
};

// A pass: a look, then up to three 5 ms searches. Another program is in
// front at first: a fresh look 60 ms after the pass's look brings the game
// forward. A prompt found waits for a fresh look (60 ms after the previous
// one) and is searched once more before its key; a press is down, 50 ms,
// up, 50 ms.
const PromptCase kPrompts[] = {
    {"close mark wins, then 2000 ms", {"8.bmp", "6.bmp", "5.bmp"}, 2500, {{kReturn, 125}, {kReturn, 2290}}},
    {"ready wins over start, then 1000 ms", {"6.bmp", "5.bmp"}, 1500, {{kF5, 125}, {kF5, 1290}}},
    {"start alone, next pass at once", {"5.bmp"}, 300, {{kF5, 125}, {kF5, 290}}},
    {"nothing on screen", {}, 300, {}},
    {"off during the close mark's pause", {"8.bmp"}, 1000, {{kReturn, 125}}},
};

class AutoStartPromptTest : public AutoStartTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(AutoStartPromptTest, AnswersTheFirstPromptWithItsKeyAndPause) {
  const PromptCase& c = GetParam();
  visible = c.visible;
  SwitchOffAt(c.offAtMs, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(Presses(), c.presses);
  EXPECT_FALSE(system.KeyDown(kReturn) || system.KeyDown(kF5)) << "every key comes up again";
  for (const sim::KeyEvent& key : system.Keys()) EXPECT_EQ(key.extended(), key.vk == kF5) << key.vk;
  EXPECT_LT(system.NowMs() - c.offAtMs, 120) << "leaves within a key press of the switch";
  EXPECT_EQ(system.Foreground(), game);
}

INSTANTIATE_TEST_SUITE_P(Prompts, AutoStartPromptTest, ::testing::ValuesIn(kPrompts));

TEST_F(AutoStartTest, SearchesEachPromptInItsOwnRectangleWithFixedSettings) {
  SwitchOffAt(100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  const auto finds = automation.Finds();
  ASSERT_GE(finds.size(), 3u);
  const std::vector<std::pair<std::string, std::vector<int32_t>>> expected = {
      {"8.bmp", {660, 285, 690, 330}}, {"6.bmp", {120, 160, 220, 200}}, {"5.bmp", {110, 160, 220, 200}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(finds[i].pictures, expected[i].first);
    EXPECT_EQ(std::vector<int32_t>({finds[i].left, finds[i].top, finds[i].right, finds[i].bottom}), expected[i].second);
    EXPECT_EQ(finds[i].tolerance, "000000");
    EXPECT_EQ(finds[i].similarity, 0.5);
    EXPECT_EQ(finds[i].direction, 0);
    EXPECT_EQ(finds[i].holder, globals.home.automation);
  }
}

TEST_F(AutoStartTest, EachSearchReadsTheCornerAfresh) {
  system.At(63, [this] { StoreRect(*home.state.gameRect, -300, 20, 500, 620); });  // during the first search
  SwitchOffAt(100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  const auto finds = automation.Finds();
  ASSERT_GE(finds.size(), 2u);
  EXPECT_EQ(finds[0].left, 660);
  EXPECT_EQ(finds[1].left, -280);
  EXPECT_EQ(finds[1].top, 80);
}

TEST_F(AutoStartTest, HeldItNeitherFocusesNorSearchesNorPresses) {
  visible = {"8.bmp", "6.bmp", "5.bmp"};
  home.state.autoStartHold = 1;
  system.MakeForeground(0);
  SwitchOffAt(500, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_TRUE(automation.Finds().empty());
  EXPECT_TRUE(system.Keys().empty());
  EXPECT_TRUE(runtime.DllCalls(kDllSetForegroundWindow).empty());
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
}

TEST_F(AutoStartTest, ReleasedFromTheHoldItAnswersAtOnce) {
  visible = {"5.bmp"};
  home.state.autoStartHold = 1;
  system.At(300, [this] { home.state.autoStartHold = 0; });
  SwitchOffAt(600, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  const auto presses = Presses();
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.front().first, kF5);
  EXPECT_GE(presses.front().second, 300);
  EXPECT_LE(presses.front().second, 300 + 10 + 60 + 15 + 60 + 5)
      << "within one held recheck, two fresh looks and four searches";
}

TEST_F(AutoStartTest, WithoutTheGameItGoesOnLookingAndPressesNothing) {
  system.DestroyWindow(game);
  globals.home.gameWindow = -1;
  SwitchOffAt(200, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_GE(automation.Finds().size(), 30u);
  EXPECT_TRUE(system.Keys().empty());
}

TEST_F(AutoStartTest, TheGameAlreadyInFrontIsNotFocusedAgain) {
  system.MakeForeground(game);
  visible = {"5.bmp"};
  SwitchOffAt(300, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_GE(Presses().size(), 2u);
  EXPECT_TRUE(runtime.DllCalls(kDllSetForegroundWindow).empty());
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
}

// The user clicked in one of the program's own windows: a prompt's key still
// brings the game forward first, so the key reaches the game, but between
// prompts the game waits until the user has left the helper alone.
TEST_F(AutoStartTest, AfterAClickInTheProgramItFocusesTheGameOnlyForAKeyUntilTheUserIsAway) {
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  const int32_t modeWindow = system.AddWindow({.processId = 5, .className = "HomeWindow"});
  system.MakeForeground(modeWindow);
  system.At(50, [this] {
    system.SetKeyDown(0x01, true);
    system.SetKeyDown(0x01, false);
  });
  system.At(200, [this] { visible = {"6.bmp"}; });  // the key, then 1000 ms
  system.At(400, [this, modeWindow] {
    visible = {};
    system.MakeForeground(modeWindow);  // the user back in the helper
  });
  std::vector<int32_t> frontAtKeyDown;
  system.afterKey = [&](const sim::KeyEvent& key) {
    if (key.down()) frontAtKeyDown.push_back(system.Foreground());
  };
  int32_t frontBeforeAway = 0;
  system.At(1049, [&] { frontBeforeAway = system.Foreground(); });
  SwitchOffAt(1500, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(200, 200 + 15 + 60 + 5 + 5);  // a pass of three searches, a fresh look, the second search
  EXPECT_EQ(frontAtKeyDown, std::vector<int32_t>{game});
  EXPECT_EQ(frontBeforeAway, modeWindow) << "a second after the click the helper is still in front";
  EXPECT_EQ(system.Foreground(), game) << "the game is back once the user has left the helper alone";
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 2u) << "for the key, then once the user is away";
}

// The user clicks F3's button in the program's window at 0 (the whole click
// before the loop's first look), then perhaps more: the game comes forward
// one second after the last mouse button or typing key the loop's looks
// saw, whichever window is in front, and never while a button is held.
struct AwayCase {
  const char* name;
  bool helperInFront;
  std::vector<int64_t> typedAtMs;    // a digit typed into the delay field
  int64_t heldFromMs, heldToMs;      // a button held (dragging a window), or 0, 0
  int64_t earliestMs, latestMs;      // the game in front by then, not before
  friend void PrintTo(const AwayCase& c, std::ostream* out) { *out << c.name; }
};

// A pass without a prompt is a look and three 5 ms searches; the focus
// change follows a fresh look 60 ms after the pass's look.
const AwayCase kAwayCases[] = {
    {"helper in front, the click only", true, {}, 0, 0, 1000, 1000 + 15 + 60},
    {"another program in front, the click only", false, {}, 0, 0, 1000, 1000 + 15 + 60},
    {"typing in the delay field", true, {400, 700}, 0, 0, 1700, 1700 + 30 + 60},
    // The last look that saw the button held came up to a pass before the release.
    {"a button held for two seconds", true, {}, 500, 2500, 3500 - 15, 3500 + 30 + 60},
    {"another program in front, a button held", false, {}, 500, 2500, 3500 - 15, 3500 + 30 + 60},
};

class AutoStartAwayTest : public AutoStartTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AutoStartAwayTest, TheGameComesBackASecondAfterTheUserLastUsedMouseOrKeys) {
  const AwayCase& c = GetParam();
  if (c.helperInFront) {
    system.AddProcess({.id = 5, .name = "Velmora.exe"});
    system.MakeForeground(system.AddWindow({.processId = 5, .className = "HomeWindow"}));
  }
  const int32_t front = system.Foreground();
  system.SetKeyDown(0x01, true);
  system.SetKeyDown(0x01, false);
  for (int64_t at : c.typedAtMs) {
    system.At(at, [this] {
      system.SetKeyDown('4', true);
      system.SetKeyDown('4', false);
    });
  }
  std::vector<int32_t> frontWhileHeld;
  if (c.heldToMs > 0) {
    system.At(c.heldFromMs, [this] { system.SetKeyDown(0x02, true); });
    for (int64_t at = c.heldFromMs + 100; at < c.heldToMs; at += 300) {
      system.At(at, [&] { frontWhileHeld.push_back(system.Foreground()); });
    }
    system.At(c.heldToMs, [this] { system.SetKeyDown(0x02, false); });
  }
  int32_t frontBefore = 0, frontAfter = 0;
  system.At(c.earliestMs - 1, [&] { frontBefore = system.Foreground(); });
  system.At(c.latestMs, [&] { frontAfter = system.Foreground(); });
  SwitchOffAt(c.latestMs + 100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(frontBefore, front);
  EXPECT_EQ(frontAfter, game);
  for (int32_t seen : frontWhileHeld) EXPECT_EQ(seen, front) << "never while a button is held";
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u);
  EXPECT_TRUE(system.Keys().empty());
}

INSTANTIATE_TEST_SUITE_P(Away, AutoStartAwayTest, ::testing::ValuesIn(kAwayCases));

// The mode window lies over the ready caption's place and the user clicked
// in it: the screen shows the mode window there, so the search cannot find
// the caption until the game, brought forward once the user has left the
// helper alone, lies on top again; then the caption is answered.
TEST_F(AutoStartTest, ACaptionUnderTheModeWindowIsAnsweredOnceTheGameComesBack) {
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  const int32_t modeWindow =
      system.AddWindow({.processId = 5, .className = "HomeWindow", .rect = {90, 130, 420, 390}});
  system.MakeForeground(modeWindow);  // the user's click in it, just before F3 went on
  system.SetKeyDown(0x01, true);
  system.SetKeyDown(0x01, false);
  // A picture is on the screen when the window on top at its search
  // rectangle's centre is the game.
  automation.answer = [this](const fake::FindCall& call) {
    const int32_t x = (call.left + call.right) / 2, y = (call.top + call.bottom) / 2;
    int32_t onTop = 0;
    for (int32_t window : system.ZOrder()) {
      const sim::Window found = *system.WindowOf(window);
      if (x >= found.rect.left && x < found.rect.right && y >= found.rect.top && y < found.rect.bottom) {
        onTop = window;
        break;
      }
    }
    return onTop == game && visible.count(call.pictures) ? "0," + std::to_string(call.left + 1) + ",1" : std::string();
  };
  visible = {"6.bmp"};
  int32_t frontAtKey = 0;
  system.afterKey = [&](const sim::KeyEvent& key) {
    if (!key.down()) return;
    frontAtKey = system.Foreground();
    visible.clear();  // the game takes the answer
  };
  SwitchOffAt(3000, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  // Covered until the game comes back a second after the click.
  ExpectOneF5Between(1000, 1000 + 15 + 60 + 15 + 60 + 5);
  EXPECT_EQ(frontAtKey, game);
}

// The user moves the foreground to another window with a click the key
// state never shows (a system may report another thread's click late): the
// switch itself counts as a use, and the game comes back a second later.
TEST_F(AutoStartTest, ASwitchToAnotherWindowCountsAsAUse) {
  system.MakeForeground(game);
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  const int32_t modeWindow = system.AddWindow({.processId = 5, .className = "HomeWindow"});
  system.At(300, [this, modeWindow] { system.MakeForeground(modeWindow); });
  int32_t frontBefore = 0, frontAfter = 0;
  system.At(1299, [&] { frontBefore = system.Foreground(); });
  system.At(1300 + 15 + 60 + 15, [&] { frontAfter = system.Foreground(); });
  SwitchOffAt(1500, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(frontBefore, modeWindow);
  EXPECT_EQ(frontAfter, game);
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u);
}

// The user's mouse button goes down and up while a prompt waits for its key.
// The key state reads "up" before the window under the click has handled
// the release, so the key (and its focus change) waits until 100 ms after
// the release. Looks that decide come 60 ms apart, so a use is seen up to
// 60 ms late: the record must show 160 ms of quiet.
struct MouseCase {
  const char* name;
  int64_t downMs, upMs, promptMs;
  int64_t earliestF5Ms, latestF5Ms;
  friend void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }
};

const MouseCase kMouseCases[] = {
    // Held from the start: the last look that saw it held came up to 60 ms
    // before the release; then the prompt's second search.
    {"held, released at 300", 0, 300, 0, 300 + 100, 300 + 160 + 60 + 5},
    // Down and up between two looks: only the "pressed since" bit shows it.
    {"a whole click between two looks", 198, 199, 200, 199 + 100, 199 + 15 + 160 + 60 + 10},
    // No click: the key goes after a fresh look and the second search.
    {"no click", 2000, 2001, 200, 200, 200 + 15 + 60 + 5 + 5},
};

class AutoStartMouseTest : public AutoStartTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(AutoStartMouseTest, TheKeyAndTheFocusWaitUntilTheMouseHasBeenQuietAfterAClick) {
  const MouseCase& c = GetParam();
  system.At(c.downMs, [this] { system.SetKeyDown(0x01, true); });
  system.At(c.upMs, [this] { system.SetKeyDown(0x01, false); });
  system.At(c.promptMs, [this] { visible = {"6.bmp"}; });
  SwitchOffAt(800, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(c.earliestF5Ms, c.latestF5Ms);
  EXPECT_EQ(system.Foreground(), game);
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u) << "one focus change, and none while the button was held";
}

INSTANTIATE_TEST_SUITE_P(Clicks, AutoStartMouseTest, ::testing::ValuesIn(kMouseCases));

// Looks that come late (a slow screen capture: each search costing up to
// 150 ms, so a pass without a prompt takes three times that) move the key and
// the focus change later, never earlier: the key still waits for 100 ms of
// quiet after a click seen only through its "pressed since" bit, and the
// game still comes back no sooner than a second after the last use.
class AutoStartSlowLookTest : public AutoStartTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AutoStartSlowLookTest, AClickBetweenTwoLooksStillHoldsTheKeyForTheQuietTime) {
  const int32_t searchMs = GetParam();
  automation.findCostMs = searchMs;
  system.At(198, [this] { system.SetKeyDown(0x01, true); });
  system.At(199, [this] { system.SetKeyDown(0x01, false); });
  system.At(200, [this] { visible = {"6.bmp"}; });
  // Seen at the next pass's look, then the quiet wait's fresh looks and the
  // prompt's second search.
  const int64_t latestMs = 199 + 6 * searchMs + 160 + 60 + 10;
  SwitchOffAt(latestMs + 100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(199 + 100, latestMs);
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u);
}

TEST_P(AutoStartSlowLookTest, TheGameComesBackASecondAfterTheClickAndNoSooner) {
  const int32_t searchMs = GetParam();
  automation.findCostMs = searchMs;
  const int32_t front = system.Foreground();
  system.SetKeyDown(0x01, true);
  system.SetKeyDown(0x01, false);
  const int64_t latestMs = 1000 + 3 * searchMs + 60 + 5;
  int32_t frontBefore = 0, frontAfter = 0;
  system.At(999, [&] { frontBefore = system.Foreground(); });
  system.At(latestMs, [&] { frontAfter = system.Foreground(); });
  SwitchOffAt(latestMs + 100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(frontBefore, front);
  EXPECT_EQ(frontAfter, game);
  EXPECT_TRUE(system.Keys().empty());
}

INSTANTIATE_TEST_SUITE_P(SearchCosts, AutoStartSlowLookTest, ::testing::Values(5, 40, 150));

TEST_F(AutoStartTest, SwitchedOffWhileAMouseButtonIsHeldItPressesNothing) {
  system.SetKeyDown(0x02, true);
  visible = {"8.bmp"};
  SwitchOffAt(200, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_TRUE(system.Keys().empty());
  EXPECT_TRUE(runtime.DllCalls(kDllSetForegroundWindow).empty());
  EXPECT_LT(system.NowMs(), 200 + 20);
}

// While the key waits for the mouse to settle, the prompt goes or the hold
// watcher steps in: no key is pressed for it. The button is held from 0 to
// 300 with the close mark on screen from the start.
struct SettleCase {
  const char* name;
  int64_t promptGoneMs;  // the prompt leaves the screen (0: it stays)
  int64_t holdAtMs;      // the hold flag is set (0: never)
  friend void PrintTo(const SettleCase& c, std::ostream* out) { *out << c.name; }
};

const SettleCase kSettleCases[] = {
    {"the prompt closed with the mouse", 200, 0},
    {"the prompt gone right at the release", 300, 0},
    {"the prompt gone just before the second search", 395, 0},
    {"the hold flag set during the wait", 0, 150},
    {"the hold flag set just before the second search", 0, 395},
};

class AutoStartSettleTest : public AutoStartTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(AutoStartSettleTest, NoKeyForAPromptThatLeftOrWhileHeld) {
  const SettleCase& c = GetParam();
  visible = {"8.bmp"};
  system.SetKeyDown(0x01, true);
  system.At(300, [this] { system.SetKeyDown(0x01, false); });
  if (c.promptGoneMs > 0) system.At(c.promptGoneMs, [this] { visible = {}; });
  if (c.holdAtMs > 0) system.At(c.holdAtMs, [this] { home.state.autoStartHold = 1; });
  SwitchOffAt(900, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_TRUE(system.Keys().empty());
  EXPECT_TRUE(runtime.DllCalls(kDllSetForegroundWindow).empty()) << "the user was busy a moment ago";
}

INSTANTIATE_TEST_SUITE_P(Settle, AutoStartSettleTest, ::testing::ValuesIn(kSettleCases));

// Both windows' F3 loops look at the mouse. A whole click falls between this
// loop's looks, and the other window's loop takes its "pressed since" bit: the
// shared record still holds this loop's key until the mouse has been quiet
// for 100 ms after the click.
TEST_F(AutoStartTest, AClickSeenOnlyByTheOtherWindowsLoopStillHoldsTheKey) {
  system.At(199, [this] {
    system.SetKeyDown(0x01, true);
    system.SetKeyDown(0x01, false);
    UserInputLook look{};
    LookAtUserInput(look);  // the café window's loop
  });
  system.At(200, [this] { visible = {"6.bmp"}; });
  SwitchOffAt(800, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(199 + 100, 199 + 15 + 160 + 60 + 5);
}

}  // namespace
}  // namespace velmora
