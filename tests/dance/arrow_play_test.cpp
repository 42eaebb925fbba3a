// Arrow play on the test thread: the simulated game window, scripted find
// results and the virtual clock.
#include <cstdio>
#include <string>
#include <vector>

#include "dance/arrow_play.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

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
};

// One row, the same on every look of the first cycle: the keys left to right.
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

TEST_P(ArrowRowTest, PlaysARowLeftToRight50MsApartAfterThreeAgreeingLooks) {
  const RowCase& c = GetParam();
  {
    Answer({c.row, c.row, c.row});
    SwitchOffAt(1000, home, home.ids.arrowPlayToggle);
    ArrowPlayLoop(home);

    EXPECT_EQ(automation.PressedKeys(), c.keys);
    std::vector<int64_t> expected;
    for (size_t i = 0; i < c.keys.size(); ++i) expected.push_back(160 + 50 * static_cast<int64_t>(i));
    EXPECT_EQ(PressTimes(), expected) << "first key with the third look, then 50 ms apart";
    const auto finds = automation.Finds();
    ASSERT_GE(finds.size(), 3u);
    const std::vector<int64_t> findTimes = FindTimes();
    EXPECT_EQ(std::vector<int64_t>(findTimes.begin(), findTimes.begin() + 3), (std::vector<int64_t>{0, 80, 160}));
    for (const auto& find : finds) {
      EXPECT_EQ(find.holder, globals.home.automation);
      EXPECT_EQ(std::vector<int32_t>({find.left, find.top, find.right, find.bottom}),
                (std::vector<int32_t>{300, 610, 750, 660}));
      EXPECT_EQ(find.pictures, "3.bmp|1.bmp|4.bmp|2.bmp");
      EXPECT_EQ(find.tolerance, "000000");
      EXPECT_EQ(find.similarity, 0.5);
      EXPECT_EQ(find.direction, 0);
    }
    for (const auto& press : automation.Presses()) EXPECT_EQ(press.holder, globals.home.automation);
    EXPECT_EQ(globals.home.gameWindow.load(), game);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ArrowRowTest, ::testing::ValuesIn(kRows));

TEST_F(ArrowPlayTest, EmptyResultsPressNothingAndLookAgainAtOnce) {
  SwitchOffAt(700, home, home.ids.arrowPlayToggle);
  const size_t lookupsBefore = runtime.DllCalls(kDllEnumWindows).size();
  ArrowPlayLoop(home);
  EXPECT_TRUE(automation.Presses().empty());
  // Passes of three looks follow each other without a pause.
  EXPECT_EQ(FindTimes(), (std::vector<int64_t>{0, 80, 160, 160, 240, 320, 320, 400, 480, 480, 560, 640, 640}));
  EXPECT_EQ(runtime.DllCalls(kDllEnumWindows).size() - lookupsBefore, 5u) << "one window lookup per pass";
}

TEST_F(ArrowPlayTest, UnsteadyResultsStartAnotherCycleBeforePlaying) {
  Answer({"1,10,0", "1,10,0|2,50,0", "1,10,0|2,50,0", "1,10,0|2,50,0", "1,10,0|2,50,0", "1,10,0|2,50,0"});
  SwitchOffAt(600, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kUp, kRight}));
  EXPECT_EQ(PressTimes(), (std::vector<int64_t>{320, 370}));
}

TEST_F(ArrowPlayTest, ARowStillOnScreenIsPlayedAgain) {
  automation.answer = [](const fake::FindCall&) { return std::string("0,10,0|1,20,0"); };
  SwitchOffAt(500, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(automation.PressedKeys(), (std::vector<int32_t>{kLeft, kUp, kLeft, kUp}));
  EXPECT_EQ(PressTimes(), (std::vector<int64_t>{160, 210, 420, 470}));
}

// Switching off stops the loop at once: no further look, no further key.
struct StopCase {
  const char* name;
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> results;
  int64_t offAtMs;    // -1: not by time
  size_t offAfterFind;  // 0: not after a find; n: right after the n-th
  size_t offAfterPress;
  size_t finds;
  std::vector<int32_t> keys;
};

const StopCase kStops[] = {
    {"during the first wait, agreeing", {"1,10,0", "1,10,0", "1,10,0"}, 40, 0, 0, 1, {}},
    {"during the second wait, disagreeing", {"1,10,0", "2,10,0", "3,10,0"}, 120, 0, 0, 2, {}},
    {"during the third look, agreeing", {"1,10,0", "1,10,0", "1,10,0"}, -1, 3, 0, 3, {}},
    {"during the third look, disagreeing", {"1,10,0", "2,10,0", "3,10,0"}, -1, 3, 0, 3, {}},
    {"between two keys of a row", {"0,10,0|1,20,0|2,30,0", "0,10,0|1,20,0|2,30,0", "0,10,0|1,20,0|2,30,0"}, -1, 0, 1, 3,
     {kLeft}},
};

class ArrowStopTest : public ArrowPlayTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ArrowStopTest, SwitchedOffMidCycleOrMidRowNothingMoreIsPressed) {
  const StopCase& c = GetParam();
  {
    Answer(c.results);
    if (c.offAtMs >= 0) SwitchOffAt(c.offAtMs, home, home.ids.arrowPlayToggle);
    automation.afterFind = [&](const fake::FindCall&) {
      if (automation.Finds().size() == c.offAfterFind) SetSwitch(home, home.ids.arrowPlayToggle, false);
    };
    automation.afterPress = [&](const fake::KeyPress&) {
      if (automation.Presses().size() == c.offAfterPress) SetSwitch(home, home.ids.arrowPlayToggle, false);
    };
    const int64_t stoppedAt = c.offAtMs >= 0 ? c.offAtMs : -1;
    ArrowPlayLoop(home);
    EXPECT_EQ(automation.Finds().size(), c.finds);
    EXPECT_EQ(automation.PressedKeys(), c.keys);
    if (stoppedAt >= 0) std::printf("  %s: left %lld ms after the switch went off\n", c.name,
                                    static_cast<long long>(system.NowMs() - stoppedAt));
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, ArrowStopTest, ::testing::ValuesIn(kStops));

TEST_F(ArrowPlayTest, TheStripFollowsTheWindowFromOnePassToTheNext) {
  system.At(100, [this] { MoveGame(-500, 40); });  // onto a monitor left of the primary one
  SwitchOffAt(350, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  const auto finds = automation.Finds();
  ASSERT_EQ(finds.size(), 7u);
  for (size_t i = 0; i < finds.size(); ++i) {
    const bool moved = i >= 3;  // within a pass the strip stays where it was
    EXPECT_EQ(finds[i].left, moved ? -300 : 300) << i;
    EXPECT_EQ(finds[i].top, moved ? 550 : 610) << i;
    EXPECT_EQ(finds[i].right, moved ? 150 : 750) << i;
    EXPECT_EQ(finds[i].bottom, moved ? 600 : 660) << i;
  }
}

TEST_F(ArrowPlayTest, WithoutTheGameTheLastRectangleStaysAndNothingBreaks) {
  system.At(100, [this] { system.DestroyWindow(game); });  // the game closes mid-play
  automation.answer = [](const fake::FindCall&) { return std::string("0,5,0"); };
  SwitchOffAt(600, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  EXPECT_EQ(globals.home.gameWindow.load(), -1);
  const Point corner = LoadLeftTop(*globals.home.gameRect);
  EXPECT_EQ(corner.x, 100);
  EXPECT_EQ(corner.y, 100);
  for (const auto& find : automation.Finds()) EXPECT_EQ(find.left, 300);
  EXPECT_FALSE(automation.Presses().empty()) << "what the screen shows is still answered";
}

TEST_F(ArrowPlayTest, NeverFoundTheGameSearchesFromTheScreenCorner) {
  system.DestroyWindow(game);
  SwitchOffAt(200, home, home.ids.arrowPlayToggle);
  ArrowPlayLoop(home);
  ASSERT_FALSE(automation.Finds().empty());
  const auto find = automation.Finds().front();
  EXPECT_EQ(std::vector<int32_t>({find.left, find.top, find.right, find.bottom}), (std::vector<int32_t>{200, 510, 650, 560}));
  EXPECT_EQ(globals.home.gameWindow.load(), -1);
}

TEST_F(ArrowPlayTest, TheCafeWindowUsesOnlyItsOwnState) {
  const ModeWindow cafe = WindowOf(Mode::Cafe);
  SetSwitch(home, home.ids.arrowPlayToggle, false);
  SetSwitch(cafe, cafe.ids.arrowPlayToggle, true);
  Answer({"1,10,0", "1,10,0", "1,10,0"});
  SwitchOffAt(300, cafe, cafe.ids.arrowPlayToggle);
  ArrowPlayLoop(cafe);
  EXPECT_EQ(automation.PressedKeys(), std::vector<int32_t>{kUp});
  EXPECT_EQ(automation.Presses().front().holder, globals.cafe.automation);
  EXPECT_EQ(globals.cafe.gameWindow.load(), game);
  EXPECT_EQ(globals.home.gameWindow.load(), 0);
}

}  // namespace
}  // namespace velmora
