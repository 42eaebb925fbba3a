// Automatic ready and start on the test thread: prompts scripted by picture
// name, keys through the simulated SendInput, searches that take 5 ms.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dance/auto_start.h"
#include "dance/auto_start_timing.h"
#include "input/user_input.h"
#include "platform/key_codes.h"
#include "runtime/user_input/user_input_record.h"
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
    // The café window's F3 loop has read the record for a second: the user
    // has left the helper alone since its start (a key), and the record sees
    // what the user does before this loop starts.
    system.SetNowMs(-static_cast<int64_t>(kUserAwayMs));
    WatchUserInput(true);
    cafeLoopWatching = true;
    system.SetNowMs(0);
  }
  void TearDown() override {
    EndCafeLoop();
    EXPECT_EQ(system.InputWatchers(), 0) << "every loop stopped watching the record";
    DanceTest::TearDown();
  }
  // The café window's loop ends: the record is watched by this test's loop
  // alone, from its start.
  void EndCafeLoop() {
    if (cafeLoopWatching) WatchUserInput(false);
    cafeLoopWatching = false;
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

  void Click(int button) {
    system.SetKeyDown(button, true);
    system.SetKeyDown(button, false);
  }

  ModeWindow home = WindowOf(Mode::Home);
  std::set<std::string> visible;  // the prompts on screen, by picture name
  bool cafeLoopWatching = false;
};

// A full press: down, 50 ms, up, 50 ms.
constexpr int64_t kPressMs = 100;
// A pass without a prompt: a look, three 5 ms searches and the pause.
constexpr int64_t kIdlePassMs = 15 + kNothingFoundPauseMs;

struct PromptCase {
  const char* name;
  std::set<std::string> visible;
  int64_t offAtMs;
  std::vector<std::pair<int, int64_t>> presses;  // key and time of its down event
  friend void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }
};

// A pass: a look, then up to three 5 ms searches. Another program is in
// front at first and the user has not touched mouse or keys: the game comes
// forward at once. A prompt found is searched once more before its key; a
// press is down, 50 ms, up, 50 ms.
const PromptCase kPrompts[] = {
    {"close mark wins, then its pause", {"8.bmp", "6.bmp", "5.bmp"}, 2500,
     {{kReturn, 10}, {kReturn, 10 + kPressMs + kAfterCloseMarkMs + 10}}},
    {"ready wins over start, then its pause", {"6.bmp", "5.bmp"}, 1500,
     {{kF5, 15}, {kF5, 15 + kPressMs + kAfterReadyMs + 15}}},
    {"start alone, next pass at once", {"5.bmp"}, 300,
     {{kF5, 20}, {kF5, 20 + kPressMs + kAfterStartMs + 20}, {kF5, 20 + 2 * (kPressMs + kAfterStartMs + 20)}}},
    {"nothing on screen", {}, 300, {}},
    {"off during the close mark's pause", {"8.bmp"}, 1000, {{kReturn, 10}}},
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
  system.At(3, [this] { StoreRect(*home.state.gameRect, -300, 20, 500, 620); });  // during the first search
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
  EXPECT_LE(presses.front().second, 300 + kHeldRecheckMs + 15 + 5) << "within one held recheck and four searches";
}

TEST_F(AutoStartTest, WithoutTheGameItGoesOnLookingAndPressesNothing) {
  system.DestroyWindow(game);
  globals.home.gameWindow = -1;
  SwitchOffAt(200, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_GE(automation.Finds().size(), 3u * (200 / kIdlePassMs)) << "a pass: three searches and the pause";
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
  Click(0x01);
  system.At(200, [this] { visible = {"6.bmp"}; });  // the key, then its pause
  system.At(400, [this, modeWindow] {
    visible = {};
    system.MakeForeground(modeWindow);  // the user back in the helper
  });
  std::vector<int32_t> frontAtKeyDown;
  system.afterKey = [&](const sim::KeyEvent& key) {
    if (key.down()) frontAtKeyDown.push_back(system.Foreground());
  };
  int32_t frontBeforeAway = 0;
  system.At(400 + kUserAwayMs - 1, [&] { frontBeforeAway = system.Foreground(); });
  SwitchOffAt(2500, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  // Within a pass of three searches and its pause, then the second search.
  ExpectOneF5Between(200, 200 + kIdlePassMs + 10 + 5);
  EXPECT_EQ(frontAtKeyDown, std::vector<int32_t>{game});
  EXPECT_EQ(frontBeforeAway, modeWindow) << "a second after the switch back the helper is still in front";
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

// A pass without a prompt is a look, three 5 ms searches and the pause;
// the focus change comes at the first pass's look a second after the last
// use (for a held button, its release).
const AwayCase kAwayCases[] = {
    {"helper in front, the click only", true, {}, 0, 0, kUserAwayMs, kUserAwayMs + kIdlePassMs},
    {"another program in front, the click only", false, {}, 0, 0, kUserAwayMs, kUserAwayMs + kIdlePassMs},
    {"typing in the delay field", true, {400, 700}, 0, 0, 700 + kUserAwayMs, 700 + kUserAwayMs + kIdlePassMs},
    {"a button held for two seconds", true, {}, 500, 2500, 2500 + kUserAwayMs, 2500 + kUserAwayMs + kIdlePassMs},
    {"another program in front, a button held", false, {}, 500, 2500, 2500 + kUserAwayMs,
     2500 + kUserAwayMs + kIdlePassMs},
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
  ExpectOneF5Between(kUserAwayMs, kUserAwayMs + kIdlePassMs + 15 + 5);
  EXPECT_EQ(frontAtKey, game);
}

// The user moves the foreground to another window with a click the record
// never sees (on another desktop, say): the switch itself counts as a use,
// and the game comes back a second later.
TEST_F(AutoStartTest, ASwitchToAnotherWindowCountsAsAUse) {
  system.MakeForeground(game);
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  const int32_t modeWindow = system.AddWindow({.processId = 5, .className = "HomeWindow"});
  system.At(300, [this, modeWindow] { system.MakeForeground(modeWindow); });
  int32_t frontBefore = 0, frontAfter = 0;
  system.At(300 + kUserAwayMs - 1, [&] { frontBefore = system.Foreground(); });
  system.At(300 + kUserAwayMs + 15 + kIdlePassMs + 10, [&] { frontAfter = system.Foreground(); });
  SwitchOffAt(1500, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(frontBefore, modeWindow);
  EXPECT_EQ(frontAfter, game);
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u);
}

// The user's mouse button goes down and up while a prompt waits for its key.
// The record sees the release before the window under the click has handled
// it, so the key (and its focus change) waits until the mouse's quiet time
// after the release, then searches once more.
struct MouseCase {
  const char* name;
  int64_t downMs, upMs, promptMs;
  int64_t earliestF5Ms, latestF5Ms;
  friend void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }
};

const MouseCase kMouseCases[] = {
    {"held from the start, released at 300", 0, 300, 0, 300 + kMouseQuietMs + 5, 300 + kMouseQuietMs + 5 + 5},
    {"a whole click between two looks", 198, 199, 200, 199 + kMouseQuietMs + 5, 199 + kMouseQuietMs + 5 + 5},
    // No click: the key goes after the next pass's search and the second search.
    {"no click", 2000, 2001, 200, 200, 200 + kIdlePassMs + 15},
};

class AutoStartMouseTest : public AutoStartTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(AutoStartMouseTest, TheKeyAndTheFocusWaitUntilTheMouseHasBeenQuietAfterAClick) {
  const MouseCase& c = GetParam();
  if (c.downMs == 0) {
    system.SetKeyDown(0x01, true);  // before the loop's first look
  } else {
    system.At(c.downMs, [this] { system.SetKeyDown(0x01, true); });
  }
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
// the focus change later, never earlier: the key still waits for the mouse's
// quiet time after a click between two looks, and the game still comes back
// no sooner than the away time after the last use.
class AutoStartSlowLookTest : public AutoStartTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AutoStartSlowLookTest, AClickBetweenTwoLooksStillHoldsTheKeyForTheQuietTime) {
  const int32_t searchMs = GetParam();
  automation.findCostMs = searchMs;
  system.At(198, [this] { system.SetKeyDown(0x01, true); });
  system.At(199, [this] { system.SetKeyDown(0x01, false); });
  system.At(200, [this] { visible = {"6.bmp"}; });
  // Found within a pass and two searches, then the quiet time and the
  // prompt's second search.
  const int64_t latestMs = 200 + (3 * searchMs + kNothingFoundPauseMs) + 2 * searchMs + kMouseQuietMs + searchMs;
  SwitchOffAt(latestMs + 100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(199 + kMouseQuietMs, latestMs);
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 1u);
}

TEST_P(AutoStartSlowLookTest, TheGameComesBackASecondAfterTheClickAndNoSooner) {
  const int32_t searchMs = GetParam();
  automation.findCostMs = searchMs;
  const int32_t front = system.Foreground();
  system.SetKeyDown(0x01, true);
  system.SetKeyDown(0x01, false);
  const int64_t latestMs = kUserAwayMs + 3 * searchMs + kNothingFoundPauseMs;
  int32_t frontBefore = 0, frontAfter = 0;
  system.At(kUserAwayMs - 1, [&] { frontBefore = system.Foreground(); });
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

// Both windows' F3 loops read the one record. A whole click falls between
// this loop's looks and the other window's loop looks right after it: this
// loop's key still waits until the mouse has been quiet for its quiet time
// after the click.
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
  ExpectOneF5Between(199 + kMouseQuietMs, 199 + kMouseQuietMs + 5 + 5);
}

// The user presses a button in another window while the prompt is searched
// again before its key: the click is theirs. No focus change and no key
// while the button is held; the key waits for quiet after the release and a
// search after that.
TEST_F(AutoStartTest, AButtonPressedDuringThePromptsSecondSearchHoldsTheKeyAndTheFocus) {
  automation.findCostMs = 80;
  Click(0x01);  // the user is at the mouse: the game is not brought forward at once
  visible = {"6.bmp"};
  // The pass searches 8.bmp (0-80) and finds 6.bmp (80-160); quiet at 160;
  // the second search runs 160-240.
  system.At(200, [this] { system.SetKeyDown(0x01, true); });
  system.At(500, [this] { system.SetKeyDown(0x01, false); });
  const int32_t notepad = system.Foreground();
  std::vector<int32_t> frontUntilQuiet;
  for (int64_t at = 0; at < 500 + kMouseQuietMs; at += 10) {
    system.At(at, [&] { frontUntilQuiet.push_back(system.Foreground()); });
  }
  SwitchOffAt(1100, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(500 + kMouseQuietMs + 80, 500 + kMouseQuietMs + 80 + 10);
  EXPECT_EQ(frontUntilQuiet, std::vector<int32_t>(frontUntilQuiet.size(), notepad))
      << "no focus change while held or before the quiet time";
  EXPECT_EQ(system.Foreground(), game);
}

// The button comes up 1 ms before the quiet wait's first look, with searches
// of any cost: the key goes no sooner than the mouse's quiet time after the release.
class AutoStartReleaseTest : public AutoStartTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AutoStartReleaseTest, QuietIsCountedFromTheRelease) {
  const int32_t searchMs = GetParam();
  automation.findCostMs = searchMs;
  visible = {"6.bmp"};
  system.SetKeyDown(0x01, true);
  const int64_t releaseMs = 2 * searchMs - 1;  // the first two searches end at 2 × searchMs
  system.At(releaseMs, [this] { system.SetKeyDown(0x01, false); });
  SwitchOffAt(releaseMs + kMouseQuietMs + searchMs + 50, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ExpectOneF5Between(releaseMs + kMouseQuietMs, releaseMs + kMouseQuietMs + searchMs + 5);
}

INSTANTIATE_TEST_SUITE_P(SearchCosts, AutoStartReleaseTest, ::testing::Values(55, 80, 100));

// The ready prompt's key brought the game forward; during the pause after
// it the user switches back to the helper with a click the record never saw
// (another desktop, a system that reports it late). The loop knows it moved
// the foreground itself, so the switch counts as a use and the game stays
// behind for a second after it.
TEST_F(AutoStartTest, ASwitchBackAfterAPromptsKeyKeepsTheGameBehindForASecond) {
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  const int32_t modeWindow = system.AddWindow({.processId = 5, .className = "HomeWindow"});
  system.MakeForeground(modeWindow);
  Click(0x01);  // F3's own button, just now
  visible = {"6.bmp"};
  system.afterKey = [this](const sim::KeyEvent& key) {
    if (key.down()) visible.clear();  // the player is ready
  };
  int32_t frontBeforeSwitch = 0;
  system.At(999, [&] { frontBeforeSwitch = system.Foreground(); });
  system.At(1000, [&] { system.MakeForeground(modeWindow); });  // late in the pause
  std::vector<int32_t> frontForASecond;
  for (int64_t at = 1010; at < 1000 + kUserAwayMs; at += 10) {
    system.At(at, [&] { frontForASecond.push_back(system.Foreground()); });
  }
  SwitchOffAt(3300, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  ASSERT_EQ(Presses().size(), 1u);
  EXPECT_EQ(frontBeforeSwitch, game) << "the key brought the game forward";
  EXPECT_EQ(frontForASecond, std::vector<int32_t>(frontForASecond.size(), modeWindow));
  EXPECT_EQ(system.Foreground(), game) << "back once the user has left the helper alone";
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 2u);
}

// The record follows the user's input only while an F3 loop reads it.
TEST_F(AutoStartTest, TheRecordIsWatchedExactlyWhileTheLoopRuns) {
  EndCafeLoop();
  EXPECT_EQ(system.InputWatchers(), 0);
  int watchersWhileRunning = -1;
  system.At(100, [&] { watchersWhileRunning = system.InputWatchers(); });
  SwitchOffAt(200, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(watchersWhileRunning, 1);
  EXPECT_EQ(system.InputWatchers(), 0);
}

// What the record's source cannot be trusted with: it may be lost without a
// word, miss a release, or see keys and the pointer the buttons alone do not
// show. Another program (Notepad) is in front; the loop starts at 0, which
// counts as a key then.
struct UntrustedCase {
  const char* name;
  void (*user)(sim::System&);    // what the user and the system do, scheduled on the clock
  int64_t promptAtMs;            // 6.bmp shown from then on (-1: never)
  int64_t noFocusBeforeMs;       // no focus change before this
  int64_t answeredByMs;          // the prompt's key by then (-1: no key expected)
  int64_t frontByMs;             // the game in front by then (-1: not checked)
  friend void PrintTo(const UntrustedCase& c, std::ostream* out) { *out << c.name; }
};

void TypeEvery(sim::System& system, int64_t fromMs, int64_t toMs, int64_t everyMs) {
  for (int64_t at = fromMs; at <= toMs; at += everyMs) {
    system.At(at, [&system] {
      system.SetKeyDown('E', true);
      system.SetKeyDown('E', false);
    });
  }
}

const UntrustedCase kUntrustedCases[] = {
    // Held at 100, the source lost at 200, released unseen at 1000: the
    // button is found up once held past the bound, and the prompt is
    // answered well within 1.5 s of showing.
    {"source lost with a button down, then released",
     [](sim::System& s) {
       s.At(100, [&s] { s.SetKeyDown(0x01, true); });
       s.At(200, [&s] { s.inputSourceLost = true; });
       s.At(1000, [&s] { s.SetKeyDown(0x01, false); });
     },
     3000, 100 + runtime::kStaleHeldMs, 3000 + 1500, 3000 + 1500},
    // The source lost at 100; the user types in Notepad every 200 ms for
    // 5 s: the system's own count of its input keeps the user present.
    {"source lost, the user typing in another window",
     [](sim::System& s) {
       s.At(100, [&s] { s.inputSourceLost = true; });
       TypeEvery(s, 200, 5200, 200);
     },
     -1, 5200 + runtime::kMissedInputMs, -1, -1},
    // The user types in Notepad every 100 ms until 3000 while the ready
    // prompt shows from 500: the key and its focus change wait until the
    // keys have been quiet for the typing rule's time.
    {"a prompt while the user types in another window",
     [](sim::System& s) { TypeEvery(s, 100, 3000, 100); },
     500, 3000 + kTypingQuietMs, 3000 + kTypingQuietMs + 5 + 5, -1},
    // The button-up never reaches the source (a desktop switch mid-click):
    // held at 100, released unseen at 500, corrected once held past the
    // bound; the key then waits for the mouse's quiet time after it.
    {"a button-up never delivered",
     [](sim::System& s) {
       s.At(100, [&s] { s.SetKeyDown(0x02, true); });
       s.At(500, [&s] { s.SetKeyDownUnseen(0x02, false); });
     },
     0, 100 + runtime::kStaleHeldMs, 100 + runtime::kStaleHeldMs + kButtonHeldRecheckMs + kMouseQuietMs + 5, -1},
    // The pointer moves in Notepad every 50 ms until 3000: the user is
    // there, and the game comes forward a second after the pointer stops.
    {"the pointer moving in another window",
     [](sim::System& s) {
       for (int64_t at = 100; at <= 3000; at += 50) s.At(at, [&s] { s.MovePointer(); });
     },
     -1, 3000 + kUserAwayMs, -1, 3000 + kUserAwayMs + 15 + kNothingFoundPauseMs},
};

class AutoStartUntrustedTest : public AutoStartTest, public ::testing::WithParamInterface<UntrustedCase> {};

TEST_P(AutoStartUntrustedTest, NoPromptLeftUnansweredAndNoFocusTakenFromAUserAtWork) {
  const UntrustedCase& c = GetParam();
  EndCafeLoop();
  const int32_t notepad = system.Foreground();
  c.user(system);
  if (c.promptAtMs >= 0) system.At(c.promptAtMs, [this] { visible = {"6.bmp"}; });
  system.afterKey = [this](const sim::KeyEvent& key) {
    if (key.down()) visible.clear();  // the game takes the answer
  };
  int32_t frontBefore = 0;
  system.At(c.noFocusBeforeMs - 1, [&] { frontBefore = system.Foreground(); });
  int32_t frontBy = 0;
  if (c.frontByMs >= 0) system.At(c.frontByMs, [&] { frontBy = system.Foreground(); });
  const int64_t endMs = std::max({c.noFocusBeforeMs, c.answeredByMs, c.frontByMs}) + 100;
  SwitchOffAt(endMs, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  EXPECT_EQ(frontBefore, notepad) << "no focus change before " << c.noFocusBeforeMs;
  const auto presses = Presses();
  if (c.answeredByMs < 0) {
    EXPECT_TRUE(presses.empty());
  } else {
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].first, kF5);
    EXPECT_GE(presses[0].second, c.noFocusBeforeMs);
    EXPECT_LE(presses[0].second, c.answeredByMs);
  }
  if (c.frontByMs >= 0) EXPECT_EQ(frontBy, game);
}

INSTANTIATE_TEST_SUITE_P(Untrusted, AutoStartUntrustedTest, ::testing::ValuesIn(kUntrustedCases));

// Waiting for a prompt, the loop pauses between passes: it neither spins nor
// reads any key's state.
TEST_F(AutoStartTest, WaitingForAPromptItPausesBetweenPassesAndReadsNoKeyState) {
  system.MakeForeground(game);
  SwitchOffAt(1000, home, home.ids.autoStartToggle);
  AutoReadyStartLoop(home);
  const size_t finds = automation.Finds().size();
  // A pass: three 5 ms searches, then the pause.
  EXPECT_GE(finds, 3u * (1000 / kIdlePassMs));
  EXPECT_LE(finds, 3u * (1000 / kIdlePassMs + 1));
  EXPECT_TRUE(runtime.DllCalls(kDllGetAsyncKeyState).empty());
}

}  // namespace
}  // namespace velmora
