// Raising the game window into the topmost band and giving it the foreground.
#include <string>
#include <vector>

#include "game/focus.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

class FocusTest : public SimTest {
 protected:
  void SetUp() override {
    system.AddProcess({40, 4, "GameApp.exe"});
    system.AddProcess({5, 4, "Velmora.exe"});
    helper = system.AddWindow({.processId = 5, .threadId = static_cast<int32_t>(system.CurrentThreadId()),
                               .className = "Helper", .rect = {0, 0, 300, 200}});
    above = system.AddWindow({.processId = 5, .className = "Above", .rect = {50, 50, 400, 400}, .topmost = true});
    game = system.AddWindow({.processId = 40, .className = "Stage", .rect = {40, 60, 840, 660}});
    system.MakeForeground(helper);
  }
  int32_t helper = 0, above = 0, game = 0;
};

TEST_F(FocusTest, SetTopmostRaisesWithoutMovingOrResizing) {
  SetTopmost(game, true);
  const auto calls = runtime.DllCalls(kDllSetWindowPos);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<intptr_t>{game, win32_types::kHwndTopmost, 0, 0, 0, 0, 3}));
  const sim::Window after = *system.WindowOf(game);
  EXPECT_TRUE(after.topmost);
  EXPECT_EQ(after.rect.left, 40);
  EXPECT_EQ(after.rect.top, 60);
  EXPECT_EQ(after.rect.right, 840);
  EXPECT_EQ(after.rect.bottom, 660);
  EXPECT_EQ(system.ZOrder().front(), game);
}

TEST_F(FocusTest, SetTopmostOffUsesTheNotTopmostBand) {
  SetTopmost(above, false);
  EXPECT_EQ(runtime.DllCalls(kDllSetWindowPos)[0][1], win32_types::kHwndNotopmost);
  EXPECT_FALSE(system.WindowOf(above)->topmost);
}

TEST_F(FocusTest, SetTopmostOnAMissingWindowChangesNothing) {
  const std::vector<int32_t> before = system.ZOrder();
  SetTopmost(-1, true);
  system.DestroyWindow(above);
  SetTopmost(above, true);
  EXPECT_EQ(system.ZOrder(), (std::vector<int32_t>{before[1], before[2]}));
}

TEST_F(FocusTest, ForceForegroundAttachesActivatesDetachesThenTakesTheForeground) {
  EXPECT_TRUE(ForceForeground(game));
  EXPECT_EQ(DllCallNames(), (std::vector<std::string>{"GetWindowThreadProcessId", "GetCurrentThreadId",
                                                      "AttachThreadInput", "SetActiveWindow", "GetCurrentThreadId",
                                                      "AttachThreadInput", "SetForegroundWindow"}));
  const intptr_t self = system.CurrentThreadId();
  const auto attach = runtime.DllCalls(kDllAttachThreadInput);
  EXPECT_EQ(attach[0], (std::vector<intptr_t>{self, 1040, 1}));
  EXPECT_EQ(attach[1], (std::vector<intptr_t>{self, 1040, 0}));
  EXPECT_EQ(runtime.DllCalls(kDllSetActiveWindow)[0], std::vector<intptr_t>{game});
  EXPECT_EQ(system.Foreground(), game);
  EXPECT_EQ(system.ActiveWindow(), game);
  EXPECT_TRUE(system.Attachments().empty());
}

TEST_F(FocusTest, ForceForegroundOfAStaleOrMissingWindowFailsWithoutEffect) {
  system.DestroyWindow(game);
  for (int32_t window : {game, -1}) {
    EXPECT_FALSE(ForceForeground(window)) << window;
    EXPECT_EQ(system.Foreground(), helper);
    EXPECT_TRUE(system.Attachments().empty());
  }
}

TEST_F(FocusTest, WithNoWindowInFrontTheGameIsBroughtForward) {
  system.DestroyWindow(helper);  // the activation is between windows
  ASSERT_EQ(system.Foreground(), 0);
  EXPECT_TRUE(BringGameForward(game));
  EXPECT_EQ(system.Foreground(), game);
}

TEST_F(FocusTest, BeforeAKeyTheGameIsBroughtForwardFromAnyWindowButItself) {
  for (int32_t window : {helper, above}) {
    system.MakeForeground(window);
    EXPECT_TRUE(BringGameForward(game)) << window;
    EXPECT_EQ(system.Foreground(), game);
  }
  const size_t calls = runtime.DllCalls(kDllSetForegroundWindow).size();
  EXPECT_FALSE(BringGameForward(game));
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), calls) << "already in front: no focus call";
}

}  // namespace
}  // namespace velmora
