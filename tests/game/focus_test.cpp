// Raising the game window into the topmost band and giving it the foreground.
#include <string>
#include <vector>

#include "game/focus.h"
#include "platform/runtime.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

// Process 5 owns two windows: a helper on the test's own thread, which starts in the foreground,
// and a topmost window "Above". Process 40 owns the game window, which runs on another thread.
class FocusTest : public SimTest {
 protected:
  void SetUp() override {
    // Process records are {id, parent id, name}.
    system.AddProcess({40, 4, "GameApp.exe"});
    system.AddProcess({5, 4, "Velmora.exe"});
    // The helper's thread is the caller's own. Other simulated windows run on thread 1000 +
    // process id, as the visible-window list test shows, which is where 1040 below comes from.
    helper = system.AddWindow({.processId = 5, .threadId = static_cast<int32_t>(system.CurrentThreadId()),
                               .className = "Helper", .rect = {0, 0, 300, 200}});
    above = system.AddWindow({.processId = 5, .className = "Above", .rect = {50, 50, 400, 400}, .topmost = true});
    game = system.AddWindow({.processId = 40, .className = "Stage", .rect = {40, 60, 840, 660}});
    system.MakeForeground(helper);
  }
  int32_t helper = 0, above = 0, game = 0;
};

// 0x4003 is `SWP_NOSIZE` | `SWP_NOMOVE` | `SWP_ASYNCWINDOWPOS` (1 + 2 + 0x4000). The rectangle
// stays at 40,60 to 840,660, and the game ends up ahead of "Above" in the topmost band.
TEST_F(FocusTest, SetTopmostRaisesWithoutMovingOrResizing) {
  SetTopmost(game, true);
  const auto calls = runtime.DllCalls(kDllSetWindowPos);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<intptr_t>{game, win32_types::kHwndTopmost, 0, 0, 0, 0, 0x4003}))
      << "no move, no size, posted";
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
  // Argument 1 of `SetWindowPos` is the window to insert after, here the not-topmost band.
  EXPECT_EQ(runtime.DllCalls(kDllSetWindowPos)[0][1], win32_types::kHwndNotopmost);
  EXPECT_FALSE(system.WindowOf(above)->topmost);
}

// Window -1 and the just destroyed "Above" both leave the order untouched. "Above" was topmost and
// so came first in `before`; only its removal shows.
TEST_F(FocusTest, SetTopmostOnAMissingWindowChangesNothing) {
  const std::vector<int32_t> before = system.ZOrder();
  SetTopmost(-1, true);
  system.DestroyWindow(above);
  SetTopmost(above, true);
  EXPECT_EQ(system.ZOrder(), (std::vector<int32_t>{before[1], before[2]}));
}

// Attaches the caller's input to thread 1040 (flag 1), activates the game, and detaches (flag 0)
// before asking for the foreground. A second `GetCurrentThreadId` call comes with the detach.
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

// A destroyed handle and -1 both return false, leave the helper in front and leave no attachment
// behind.
TEST_F(FocusTest, ForceForegroundOfAStaleOrMissingWindowFailsWithoutEffect) {
  system.DestroyWindow(game);
  for (int32_t window : {game, -1}) {
    EXPECT_FALSE(ForceForeground(window)) << window;
    EXPECT_EQ(system.Foreground(), helper);
    EXPECT_TRUE(system.Attachments().empty());
  }
}

// Destroying the foreground helper leaves no foreground window (0), yet the game can still be
// brought forward.
TEST_F(FocusTest, WithNoWindowInFrontTheGameIsBroughtForward) {
  system.DestroyWindow(helper);  // the activation is between windows
  ASSERT_EQ(system.Foreground(), 0);
  EXPECT_TRUE(BringGameForward(game));
  EXPECT_EQ(system.Foreground(), game);
}

// Returns true when the game was brought forward from either another window or the topmost one.
// Once the game is already in front it returns false and makes no foreground call.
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

// The game's thread stops answering for 10 s (a loading screen, a fault):
// nothing the helper asks of its window may wait for it.
class HungGameTest : public FocusTest {
 protected:
  // The clock starts at 1000 and the game's thread answers nothing until 11000, a 10 s hang.
  void SetUp() override {
    FocusTest::SetUp();
    system.SetNowMs(1000);
    system.HangWindowThread(game, kHangEndsMs);
  }
  static constexpr int64_t kHangEndsMs = 11000;
};

TEST_F(HungGameTest, TopmostAndForegroundCallsReturnWithinTheBoundAndTheGameStillComesForward) {
  struct Case {
    const char* what;
    void (*call)(int32_t game);
    int64_t boundMs;
  };
  // `SetTopmost` may not let any time pass, since its change is posted. The two foreground calls
  // may wait at most `kAnswerWaitMs`.
  const Case cases[] = {
      {"F11's topmost call", [](int32_t g) { SetTopmost(g, true); }, 0},
      {"the created event's foreground call", [](int32_t g) { ForceForeground(g); }, kAnswerWaitMs},
      {"F3's foreground call", [](int32_t g) { BringGameForward(g); }, kAnswerWaitMs},
  };
  for (const Case& c : cases) {
    system.MakeForeground(helper);
    const int64_t before = system.NowMs();
    c.call(game);
    // Elapsed simulated time must stay within the bound and the hang must still be on, so no call
    // outlasted the hang.
    EXPECT_LE(system.NowMs() - before, c.boundMs) << c.what;
    EXPECT_LT(system.NowMs(), kHangEndsMs) << c.what;
    EXPECT_TRUE(system.Attachments().empty()) << c.what << ": never attached to a thread that does not answer";
  }
  // Across all three calls the hung thread was never attached to or activated.
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
  EXPECT_TRUE(runtime.DllCalls(kDllSetActiveWindow).empty());
  // Two foreground calls, one each from `ForceForeground` and `BringGameForward`; `SetTopmost`
  // makes none.
  EXPECT_EQ(runtime.DllCalls(kDllSetForegroundWindow).size(), 2u) << "the foreground is still asked for";
  EXPECT_EQ(system.Foreground(), game);
}

TEST_F(HungGameTest, ThePostedTopmostChangeIsMadeOnceTheGameAnswersAgain) {
  SetTopmost(game, true);
  EXPECT_FALSE(system.WindowOf(game)->topmost) << "the game's thread has not handled it yet";
  // `SetTopmost` let no time pass, so this pauses 11000 - 1000 - 1 = 9999 ms, to 10999, still 1 ms
  // inside the hang. The following pause of 2 ms reaches 11001, when the posted change is handled.
  rt::Core(kCorePause, rt::IntArg(static_cast<int32_t>(kHangEndsMs - system.NowMs() - 1)));
  EXPECT_FALSE(system.WindowOf(game)->topmost);
  rt::Core(kCorePause, rt::IntArg(2));
  const sim::Window after = *system.WindowOf(game);
  EXPECT_TRUE(after.topmost);
  EXPECT_EQ(system.ZOrder().front(), game);
  EXPECT_EQ(after.rect.left, 40);
  EXPECT_EQ(after.rect.bottom, 660);
}

// The hang now ends halfway through the wait, so the wait succeeds and the usual attach, activate
// and detach follow.
TEST_F(HungGameTest, AGameThatAnswersAgainWithinTheBoundIsAttachedToAndActivated) {
  system.HangWindowThread(game, system.NowMs() + kAnswerWaitMs / 2);
  EXPECT_TRUE(ForceForeground(game));
  EXPECT_EQ(runtime.DllCalls(kDllAttachThreadInput).size(), 2u);
  EXPECT_EQ(system.ActiveWindow(), game);
  EXPECT_TRUE(system.Attachments().empty());
}

// Six seconds into the hang, the test expects the thread to be treated as hung at once. No
// simulated time passes and no attach is tried, yet the foreground is still taken.
TEST_F(HungGameTest, AThreadTheSystemCallsHungIsNotWaitedForAtAll) {
  system.SetNowMs(7000);  // hung for 6 s
  const int64_t before = system.NowMs();
  EXPECT_TRUE(ForceForeground(game));
  EXPECT_EQ(system.NowMs(), before);
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
}

}  // namespace
}  // namespace velmora
