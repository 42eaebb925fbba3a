// F11 and F10 while the game's window does not answer, on the simulated
// system's clock: F11's action waits for nothing of the game, F10 pressed
// after it takes effect at once, and the program's end does not wait for the
// game either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/globals.h"
#include "state/mode_window.h"
#include "tests/app/program_test.h"
#include "tests/fake/sim_system.h"
#include "workers/stop_workers.h"
#include "workers/toggles.h"

namespace velmora {
namespace {

class HungGameToggleTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    system.AddProcess({.id = 40, .name = "GameApp.exe"});
    game = system.AddWindow({.processId = 40, .className = "Stage", .rect = {40, 60, 840, 660}});
    system.SetNowMs(kHangStartsMs);
    system.HangWindowThread(game, kHangEndsMs);
  }
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
    EXPECT_EQ(system.OpenHandles(), 0);
  }
  int Switch(uint32_t toggle) const {
    return static_cast<int>(runtime.ReadProperty(home.ids.window, toggle, kPropertyOnOff));
  }

  static constexpr int64_t kHangStartsMs = 1000, kHangEndsMs = 11000;
  sim::System system{runtime};
  int32_t game = 0;
  const ModeWindow home = WindowOf(Mode::Home);
};

TEST_F(HungGameToggleTest, F11ReturnsAtOnceAndF10PressedAfterItTakesEffect) {
  ToggleKeyRepeat(home);
  EXPECT_EQ(system.NowMs(), kHangStartsMs) << "F11 waited for the game";
  EXPECT_EQ(Switch(home.ids.keyRepeatToggle), 1);
  EXPECT_EQ(globals.home.gameWindow.load(), game);
  EXPECT_FALSE(system.WindowOf(game)->topmost) << "posted: made once the game answers";

  ToggleArrowPlay(home);
  EXPECT_EQ(system.NowMs(), kHangStartsMs) << "F10 waited";
  EXPECT_EQ(Switch(home.ids.arrowPlayToggle), 1);
  EXPECT_EQ(Switch(home.ids.keyRepeatToggle), 0) << "F10 switched F11 off";
}

// The end while F11 and F3 run against the hung game (F3 brings the game
// forward before each key): the workers stop and the end returns within its
// bound, long before the game answers.
TEST_F(HungGameToggleTest, TheEndWithF11AndF3OnDuringTheHangReturnsWithinTwoSeconds) {
  ToggleKeyRepeat(home);
  ToggleAutoStart(home);
  ASSERT_EQ(Switch(home.ids.keyRepeatToggle), 1);
  ASSERT_EQ(Switch(home.ids.autoStartToggle), 1);
  const int64_t before = system.NowMs();
  EXPECT_TRUE(EndAllWorkers()) << "every worker left within the stop's bound";
  EXPECT_LE(system.NowMs() - before, 2000);
  EXPECT_LT(system.NowMs(), kHangEndsMs);
  EXPECT_EQ(Switch(home.ids.keyRepeatToggle), 0);
  EXPECT_EQ(Switch(home.ids.autoStartToggle), 0);
}

}  // namespace
}  // namespace velmora
