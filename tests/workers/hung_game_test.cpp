// F11 and F10 while the game's window does not answer, on the simulated
// system's clock: F11's action waits for nothing of the game, and F10 pressed
// after it takes effect at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/globals.h"
#include "state/mode_window.h"
#include "tests/app/program_test.h"
#include "tests/fake/sim_system.h"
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

}  // namespace
}  // namespace velmora
