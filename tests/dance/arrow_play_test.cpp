// Arrow play on the test thread: the simulated game window, find results
// that follow what the stage shows over time, and the virtual clock.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dance/arrow_play.h"
#include "dance/arrow_rhythm.h"
#include "game/watched_places.h"
#include "platform/key_codes.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

using vk::kDown;
using vk::kLeft;
using vk::kRight;
using vk::kUp;
// The clock of the fake is 64-bit; the rhythm's figures, widened once.
constexpr int64_t kLookEveryMs = kLookIntervalMs;
constexpr int64_t kFloorMs = kConfirmAfterMs;
constexpr int64_t kGridMs = kKeySpacingMs;
constexpr int32_t kCorner = 100;  // the game window stands at (100, 100)
constexpr place::Area kStrip = place::kArrowStrip;

class ArrowPlayTest : public DanceTest {
 protected:
  void SetUp() override {
    DanceTest::SetUp();
    SetSwitch(home, home.ids.arrowPlayToggle, true);
  }
  // Answers the i-th find with results[i], then with the empty text.
  void Answer(std::vector<std::string> results) {
    answers = std::move(results);
    automation.answer = [this](const fake::FindCall&) {
      const size_t index = automation.Finds().size() - 1;
      return index < answers.size() ? answers[index] : std::string();
    };
  }
  // The stage shows `row` (of `keys` arrows) from `fromMs` until that many
  // keys have been pressed after it appeared, as the game takes an answered
  // row away; then nothing, or the next row of the list.
  struct Shown {
    int64_t fromMs;
    std::string row;
    size_t keys;
  };
  void Stage(std::vector<Shown> rows) {
    stage = std::move(rows);
    automation.answer = [this](const fake::FindCall& call) {
      size_t pressedBefore = 0;
      for (const Shown& shown : stage) {
        if (call.atMs < shown.fromMs) return std::string();
        size_t pressedSince = 0;
        for (const auto& press : automation.Presses()) pressedSince += press.atMs >= shown.fromMs;
        if (pressedSince - std::min(pressedSince, pressedBefore) < shown.keys) return shown.row;
        pressedBefore += shown.keys;
      }
      return std::string();
    };
  }
  std::vector<int64_t> FindTimes() const {
    std::vector<int64_t> times;
    for (const auto& find : automation.Finds()) times.push_back(find.atMs);
    return times;
  }
  std::vector<int64_t> PressTimes() const {
    std::vector<int64_t> times;
    for (const auto& press : automation.Presses()) times.push_back(press.atMs);
    return times;
  }

  ModeWindow home = WindowOf(Mode::Home);
  std::vector<std::string> answers;
  std::vector<Shown> stage;
};

// One row, shown from the start: the keys left to right.
struct RowCase {
  const char* name;
  friend void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }
  const char* row;
  std::vector<int32_t> keys;
};

const RowCase kRows[] = {
    {"worked example", "1,300,40|0,250,41", {kLeft, kUp}},
    {"same x by position", "3,100,0|0,100,0|1,100,0", {kLeft, kUp, kDown}},
    {"identical records", "2,50,0|2,50,0", {kRight, kRight}},
    {"999 before 1000", "0,1000,0|1,999,0", {kUp, kLeft}},
    {"negative x", "0,-5,0|2,-5,0|1,-20,0|3,7,0", {kUp, kRight, kLeft, kDown}},
    {"malformed records skipped", "1,10,0|9,20,0|x|2,30,0", {kUp, kRight}},
};

class ArrowRowTest : public ArrowPlayTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ArrowRowTest, PlaysARowLeftToRight50MsApartOnceThreeLooks80MsApartAgree) {
  const RowCase& c = GetParam();
  Stage({{0, c.row, c.keys.size()}});
  SwitchOffAt(1000, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);

  EXPECT_EQ(automation.PressedKeys(), c.keys);
  std::vector<int64_t> expected;
  for (size_t i = 0; i < c.keys.size(); ++i) expected.push_back(kFloorMs + kGridMs * static_cast<int64_t>(i));
  EXPECT_EQ(PressTimes(), expected) << "first key with the look 160 ms after the first, then 50 ms apart";
  const std::vector<int64_t> findTimes = FindTimes();
  ASSERT_GE(findTimes.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(findTimes[i], kLookEveryMs * static_cast<int64_t>(i));
  for (const auto& find : automation.Finds()) {
    EXPECT_EQ(find.holder, globals.home.automation);
    EXPECT_EQ(std::vector<int32_t>({find.left, find.top, find.right, find.bottom}),
              (std::vector<int32_t>{kCorner + kStrip.left, kCorner + kStrip.top, kCorner + kStrip.right,
                                    kCorner + kStrip.bottom}));
    EXPECT_EQ(find.pictures, "3.bmp|1.bmp|4.bmp|2.bmp");
    EXPECT_EQ(find.tolerance, "000000");
    EXPECT_EQ(find.similarity, 0.5);
    EXPECT_EQ(find.direction, 0);
  }
  for (const auto& press : automation.Presses()) EXPECT_EQ(press.holder, globals.home.automation);
  EXPECT_EQ(globals.home.gameWindow.load(), game);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArrowRowTest, ::testing::ValuesIn(kRows));

// The k-th key goes down at t0 + 50 k whatever the press call costs; a call
// that runs past the next grid point moves the next key to the next free
// one. A key never goes down while an earlier press call is still running.
struct GridCase {
  const char* name;
  friend void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }
  std::vector<int32_t> costsMs;
  std::vector<int64_t> slots;  // grid points of the five keys
};

const GridCase kGrids[] = {
    {"instant presses", {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
    {"presses holding 20 ms", {20, 20, 20, 20, 20}, {0, 1, 2, 3, 4}},
    {"presses of 45 ms", {45, 45, 45, 45, 45}, {0, 1, 2, 3, 4}},
    {"a press of exactly 50 ms", {0, 50, 0, 0, 0}, {0, 1, 2, 3, 4}},
    {"presses of 70 ms", {70, 70, 70, 70, 70}, {0, 2, 4, 6, 8}},
    {"one slow press of 120 ms", {0, 120, 0, 0, 0}, {0, 1, 4, 5, 6}},
};

class ArrowGridTest : public ArrowPlayTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(ArrowGridTest, KeysGoDownOnA50MsGridFromTheFirst) {
  const GridCase& c = GetParam();
  automation.pressCostsMs = c.costsMs;
  Stage({{0, "0,10,0|1,20,0|2,30,0|3,40,0|0,50,0", 5}});
  SwitchOffAt(kFloorMs + kGridMs * c.slots.back() + 100, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);

  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kLeft, kUp, kRight, kDown, kLeft}));
  const std::vector<int64_t> times = PressTimes();
  ASSERT_EQ(times.size(), 5u);
  for (size_t k = 0; k < times.size(); ++k) {
    EXPECT_EQ(times[k] - times[0], kGridMs * c.slots[k]) << "key " << k;
    if (k > 0) EXPECT_GE(times[k], times[k - 1] + c.costsMs[k - 1]) << "key " << k << " while the last press ran";
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, ArrowGridTest, ::testing::ValuesIn(kGrids));

// A row that appears at any phase of the looks is confirmed no sooner than
// 160 ms after it is shown and, whatever a look costs, no later than 160 ms
// plus two looks' cost and one look interval (with looks on time: within one
// interval and the search time of the floor). A look's result is what the
// screen showed when its search ended.
struct LookCostCase {
  int32_t costMs;
  int64_t latestMs;  // the bound on row shown -> first key
};

const LookCostCase kLookCosts[] = {
    {0, kFloorMs + kLookEveryMs},      {1, kFloorMs + kLookEveryMs + 1},
    {3, kFloorMs + kLookEveryMs + 3},  {25, kFloorMs + 2 * 25 + kLookEveryMs},
    {45, kFloorMs + 2 * 45 + kLookEveryMs}, {60, kFloorMs + 2 * 60 + kLookEveryMs},
    {90, kFloorMs + 2 * 90 + kLookEveryMs}, {150, kFloorMs + 2 * 150 + kLookEveryMs},
};

TEST_F(ArrowPlayTest, ARowIsConfirmedWithinItsBoundWhateverALookCostsAndThePhase) {
  for (const LookCostCase& c : kLookCosts) {
    int64_t slowest = 0;
    for (int64_t shownAfter = 300; shownAfter < 300 + 2 * kFloorMs + 2 * c.costMs; shownAfter += 7) {
      SCOPED_TRACE(testing::Message() << "look " << c.costMs << " ms, row shown " << shownAfter << " ms in");
      automation.findCostMs = c.costMs;
      const int64_t shownAt = system.NowMs() + shownAfter;
      const size_t pressedBefore = automation.Presses().size();
      automation.answer = [&](const fake::FindCall& call) {
        const bool shown = call.atMs >= shownAt && automation.Presses().size() == pressedBefore;
        return std::string(shown ? "2,40,0" : "");
      };
      automation.afterPress = [&](const fake::KeyPress&) { SetSwitch(home, home.ids.arrowPlayToggle, false); };
      SetSwitch(home, home.ids.arrowPlayToggle, true);
      ArrowPlayLoop(home);
      ASSERT_EQ(automation.Presses().size(), pressedBefore + 1);
      const int64_t latency = automation.Presses().back().atMs - shownAt;
      EXPECT_GE(latency, kFloorMs);
      EXPECT_LE(latency, c.latestMs);
      slowest = std::max(slowest, latency);
    }
    std::printf("  looks of %d ms: a row confirmed within %lld ms (bound %lld)\n", c.costMs,
                static_cast<long long>(slowest), static_cast<long long>(c.latestMs));
  }
}

// A row that holds still for less than 160 ms is never played, however
// late the looks come: the looks that agree must span 160 ms of the screen.
// The row that replaces it is played.
TEST_F(ArrowPlayTest, ARowShownForLessThan160MsIsNeverPlayedWhateverALookCosts) {
  for (const LookCostCase& c : kLookCosts) {
    for (int64_t shownAfter = 100; shownAfter < 100 + 2 * kLookEveryMs + c.costMs; shownAfter += 9) {
      SCOPED_TRACE(testing::Message() << "look " << c.costMs << " ms, row shown " << shownAfter << " ms in");
      automation.findCostMs = c.costMs;
      const int64_t shownAt = system.NowMs() + shownAfter;
      const size_t pressedBefore = automation.Presses().size();
      automation.answer = [&](const fake::FindCall& call) {
        if (call.atMs < shownAt || automation.Presses().size() > pressedBefore) return std::string();
        return std::string(call.atMs < shownAt + kFloorMs - 10 ? "0,40,0" : "1,40,0");
      };
      automation.afterPress = [&](const fake::KeyPress&) { SetSwitch(home, home.ids.arrowPlayToggle, false); };
      SetSwitch(home, home.ids.arrowPlayToggle, true);
      ArrowPlayLoop(home);
      ASSERT_EQ(automation.Presses().size(), pressedBefore + 1);
      EXPECT_EQ(automation.Presses().back().key, kUp) << "the row that held still";
    }
  }
}

// Looks taken before a row's keys never count toward the next row: the same
// row shown again right after its keys is confirmed afresh, by looks taken
// after the last key.
TEST_F(ArrowPlayTest, ALookTakenBeforeARowsKeysNeverCountsTowardTheNext) {
  Stage({{0, "0,10,0|1,20,0", 2}, {0, "0,10,0|1,20,0", 2}});
  SwitchOffAt(800, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kLeft, kUp, kLeft, kUp}));
  const std::vector<int64_t> presses = PressTimes();
  ASSERT_EQ(presses.size(), 4u);
  EXPECT_EQ(presses[0], kFloorMs);
  // The second row's first look is taken at the grid point after the last
  // key of the first, and it takes 160 ms of looks from there.
  EXPECT_EQ(presses[2], presses[1] + kGridMs + kFloorMs);
  const auto finds = automation.Finds();
  const int64_t firstLookAfter = presses[1] + kGridMs;
  EXPECT_TRUE(std::none_of(finds.begin(), finds.end(), [&](const fake::FindCall& f) {
    return f.atMs > presses[1] && f.atMs < firstLookAfter;
  })) << "no look while the row's keys go out";
}

TEST_F(ArrowPlayTest, EmptyResultsPressNothingAndLookAgainAtOnce) {
  SwitchOffAt(710, home, home.ids.arrowPlayToggle);
  const size_t lookupsBefore = runtime.DllCalls(kDllEnumWindows).size();
  ArrowPlayLoop(home);
  EXPECT_TRUE(automation.Presses().empty());
  // A pass ends when three looks 80 ms apart agree on nothing; the next one
  // looks up the game window and starts looking at once.
  std::vector<int64_t> expected;
  for (int64_t pass = 0; pass < 5; ++pass) {
    for (int64_t look = 0; look <= 8; ++look) {
      if (kFloorMs * pass + kLookEveryMs * look < 710) expected.push_back(kFloorMs * pass + kLookEveryMs * look);
    }
  }
  EXPECT_EQ(FindTimes(), expected);
  EXPECT_EQ(runtime.DllCalls(kDllEnumWindows).size() - lookupsBefore, 5u) << "one window lookup per pass";
}

TEST_F(ArrowPlayTest, AnUnsteadyStripIsPlayedOnceItHoldsStillFor160Ms) {
  automation.answer = [](const fake::FindCall& call) {
    if (call.atMs < 100) return std::string("1,10,0");
    return std::string(call.atMs < 400 ? "1,10,0|2,50,0" : "");
  };
  SwitchOffAt(600, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kUp, kRight}));
  EXPECT_EQ(PressTimes(), (std::vector<int64_t>{260, 310})) << "looks at 100, 180 and 260 agree";
}

TEST_F(ArrowPlayTest, ARowStillOnScreenIsPlayedAgain) {
  automation.answer = [](const fake::FindCall&) { return std::string("0,10,0|1,20,0"); };
  SwitchOffAt(500, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kLeft, kUp, kLeft, kUp}));
  EXPECT_EQ(PressTimes(), (std::vector<int64_t>{kFloorMs, kFloorMs + kGridMs, 2 * (kFloorMs + kGridMs),
                                              2 * (kFloorMs + kGridMs) + kGridMs}));
}

// Switching off stops the loop at once: no further look, no further key.
struct StopCase {
  const char* name;
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
  bool steady;          // every look agrees, or each differs from the last
  int64_t offAtMs;      // -1: not by time
  size_t offAfterFind;  // 0: not after a find; n: right after the n-th
  size_t offAfterPress;
  size_t finds;
  std::vector<int32_t> keys;
};

const StopCase kStops[] = {
    {"during the first wait, steady", true, 10, 0, 0, 1, {}},
    {"between looks, unsteady", false, 130, 0, 0, 7, {}},
    {"during the look that agrees", true, -1, 9, 0, 9, {}},
    {"during a look that disagrees", false, -1, 9, 0, 9, {}},
    {"between two keys of a row", true, -1, 0, 1, 9, {kLeft}},
};

class ArrowStopTest : public ArrowPlayTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ArrowStopTest, SwitchedOffMidCycleOrMidRowNothingMoreIsPressed) {
  const StopCase& c = GetParam();
  automation.answer = [&](const fake::FindCall&) {
    return c.steady ? std::string("0,10,0|1,20,0|2,30,0") : "1," + std::to_string(automation.Finds().size()) + ",0";
  };
  if (c.offAtMs >= 0) SwitchOffAt(c.offAtMs, home, home.ids.arrowPlayToggle);
  automation.afterFind = [&](const fake::FindCall&) {
    if (automation.Finds().size() == c.offAfterFind) SetSwitch(home, home.ids.arrowPlayToggle, false);
  };
  automation.afterPress = [&](const fake::KeyPress&) {
    if (automation.Presses().size() == c.offAfterPress) SetSwitch(home, home.ids.arrowPlayToggle, false);
  };
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.Finds().size(), c.finds);
  EXPECT_EQ(automation.PressedKeys(), c.keys);
  if (c.offAtMs >= 0) std::printf("  %s: left %lld ms after the switch went off\n", c.name,
                                  static_cast<long long>(system.NowMs() - c.offAtMs));
}

INSTANTIATE_TEST_SUITE_P(Stops, ArrowStopTest, ::testing::ValuesIn(kStops));

TEST_F(ArrowPlayTest, TheStripFollowsTheWindowFromOnePassToTheNext) {
  system.At(100, [this] { MoveGame(-500, 40); });  // onto a monitor left of the primary one
  SwitchOffAt(350, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  const auto finds = automation.Finds();
  ASSERT_EQ(finds.size(), 20u) << "two passes of nine looks and two of the third";
  for (size_t i = 0; i < finds.size(); ++i) {
    const bool moved = i >= 9;  // within a pass the strip stays where it was
    const int32_t x = moved ? -500 : kCorner, y = moved ? 40 : kCorner;
    EXPECT_EQ(finds[i].left, x + kStrip.left) << i;
    EXPECT_EQ(finds[i].top, y + kStrip.top) << i;
    EXPECT_EQ(finds[i].right, x + kStrip.right) << i;
    EXPECT_EQ(finds[i].bottom, y + kStrip.bottom) << i;
  }
}

// Without the game the rectangle read fails and the last one stays, also on
// x86_64 where the failed BOOL comes back with garbage in the upper half of
// the word.
TEST_F(ArrowPlayTest, WithoutTheGameTheLastRectangleStaysAndNothingBreaks) {
  for (bool dirty : {false, true}) {
    SCOPED_TRACE(dirty ? "garbage in the upper half" : "clean word");
    system.fail.dirtyUpperHalf = dirty;
    system.At(system.NowMs() + 100, [this] { system.DestroyWindow(game); });  // the game closes mid-play
    automation.answer = [](const fake::FindCall&) { return std::string("0,5,0"); };
    SwitchOffAt(system.NowMs() + 600, home, home.ids.arrowPlayToggle);
    SetSwitch(home, home.ids.arrowPlayToggle, true);
    ArrowPlayLoop(home);
    EXPECT_EQ(globals.home.gameWindow.load(), -1);
    const Point corner = LoadLeftTop(*globals.home.gameRect);
    EXPECT_EQ(corner.x, 100);
    EXPECT_EQ(corner.y, 100);
    for (const auto& find : automation.Finds()) EXPECT_EQ(find.left, 300);
    EXPECT_FALSE(automation.Presses().empty()) << "what the screen shows is still answered";
    game = system.AddWindow({.processId = 40, .className = "Stage", .rect = {100, 100, 900, 700}});
  }
}

TEST_F(ArrowPlayTest, NeverFoundTheGameSearchesFromTheScreenCorner) {
  system.DestroyWindow(game);
  SwitchOffAt(200, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  ASSERT_FALSE(automation.Finds().empty());
  const auto find = automation.Finds().front();
  EXPECT_EQ(std::vector<int32_t>({find.left, find.top, find.right, find.bottom}),
            (std::vector<int32_t>{kStrip.left, kStrip.top, kStrip.right, kStrip.bottom}));
  EXPECT_EQ(globals.home.gameWindow.load(), -1);
}

TEST_F(ArrowPlayTest, TheCafeWindowUsesOnlyItsOwnState) {
  const ModeWindow cafe = WindowOf(Mode::Cafe);
  SetSwitch(home, home.ids.arrowPlayToggle, false);
  SetSwitch(cafe, cafe.ids.arrowPlayToggle, true);
  Stage({{0, "1,10,0", 1}});
  SwitchOffAt(400, cafe, cafe.ids.arrowPlayToggle);
  ArrowPlayLoop(cafe);
  EXPECT_EQ(automation.PressedKeys(), std::vector<int32_t>{kUp});
  EXPECT_EQ(automation.Presses().front().holder, globals.cafe.automation);
  EXPECT_EQ(globals.cafe.gameWindow.load(), game);
  EXPECT_EQ(globals.home.gameWindow.load(), 0);
}

}  // namespace
}  // namespace velmora
