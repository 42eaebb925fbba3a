// Precise waits on the simulated waitable timers and virtual clock.
#include <climits>
#include <string>
#include <vector>

#include "timing/precise_wait.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

struct DueCase {
  int32_t milliseconds;
  int64_t due;
};

const DueCase kDueCases[] = {
    {50, -500000},  // the press delay
    {1, -10000},
    {1000, -10000000},
    {INT32_MAX, -21474836470000},  // the longest wait, still exact in 64 bits
};

TEST(DueTimeTest, TicksOf100NsPerMillisecond) {
  for (const DueCase& c : kDueCases) EXPECT_EQ(DueTime(c.milliseconds), c.due) << c.milliseconds;
}

using WaitTest = SimTest;

TEST_F(WaitTest, OneTimerArmedOnceWaitsExactlyTheDueTime) {
  for (const DueCase& c : kDueCases) {
    SCOPED_TRACE(::testing::Message() << c.milliseconds);
    const size_t timersBefore = system.Timers().size();
    const int64_t start = system.NowTicks();
    PreciseWait(c.milliseconds);
    EXPECT_EQ(system.NowTicks() - start, -c.due);
    const auto timers = system.Timers();
    ASSERT_EQ(timers.size(), timersBefore + 1);
    EXPECT_EQ(timers.back().arms, std::vector<int64_t>{c.due});
    EXPECT_TRUE(timers.back().closed);
  }
  for (const auto& call : runtime.DllCalls(kDllCreateWaitableTimerA)) {
    EXPECT_EQ(call, (std::vector<intptr_t>{0, 0, 0})) << "no security, synchronisation timer, no name";
  }
  for (const auto& call : runtime.DllCalls(kDllSetWaitableTimer)) {
    EXPECT_EQ(std::vector<intptr_t>(call.begin() + 2, call.end()), (std::vector<intptr_t>{0, 0, 0, 0}));
  }
  for (const auto& call : runtime.DllCalls(kDllMsgWaitForMultipleObjects)) {
    EXPECT_EQ(call[0], 1);
    EXPECT_EQ(std::vector<intptr_t>(call.begin() + 2, call.end()),
              (std::vector<intptr_t>{0, static_cast<intptr_t>(win32_types::kInfinite), 0xFF}));
  }
}

TEST_F(WaitTest, AmountBelowOneReturnsAtOnceWithoutATimer) {
  for (int32_t amount : {0, -1, INT32_MIN}) {
    PreciseWait(amount);
  }
  EXPECT_EQ(system.NowTicks(), 0);
  EXPECT_EQ(DllCallNames(), std::vector<std::string>{});
}

TEST_F(WaitTest, MessagesAreDispatchedWithoutExtendingTheWait) {
  system.SetNowMs(1000);
  const uint32_t self = system.CurrentThreadId();
  system.At(1010, [&] { system.PostThreadMessage(self, 0x0113); });
  system.At(1020, [&] {
    system.PostThreadMessage(self, 0x0200);
    system.PostThreadMessage(self, 0x0201);
  });
  PreciseWait(50);
  EXPECT_EQ(system.NowMs(), 1050);
  std::vector<std::pair<uint32_t, int64_t>> dispatched;
  for (const sim::Dispatched& d : system.DispatchedMessages()) dispatched.push_back({d.message, d.atTicks / 10000});
  EXPECT_EQ(dispatched, (std::vector<std::pair<uint32_t, int64_t>>{{0x0113, 1010}, {0x0200, 1020}, {0x0201, 1020}}));
  ASSERT_EQ(system.Timers().size(), 1u);
  EXPECT_EQ(system.Timers()[0].arms.size(), 1u) << "never re-armed";
  EXPECT_EQ(runtime.DllCalls(kDllMsgWaitForMultipleObjects).size(), 3u);
}

// A timer that cannot be made or armed, or a wait that fails, still ends the
// wait at its due time, with the runtime's pause and without spinning.
TEST_F(WaitTest, FailuresFallBackToAPauseUntilTheDueTime) {
  struct Case {
    const char* what;
    bool createTimer, setTimer, wait;
    size_t waits;
  };
  for (const Case& c : {Case{"create", true, false, false, 0}, Case{"arm", false, true, false, 0},
                        Case{"wait", false, false, true, 1}}) {
    SCOPED_TRACE(c.what);
    system.fail = {false, c.createTimer, c.setTimer, c.wait};
    const size_t waitsBefore = runtime.DllCalls(kDllMsgWaitForMultipleObjects).size();
    const int64_t start = system.NowMs();
    PreciseWait(50);
    EXPECT_EQ(system.NowMs() - start, 50);
    EXPECT_EQ(runtime.DllCalls(kDllMsgWaitForMultipleObjects).size() - waitsBefore, c.waits);
  }
  EXPECT_EQ(runtime.DllCalls(kDllCloseHandle).size(), 2u) << "only timers that were made are closed";
}

TEST_F(WaitTest, FallbackCountsTheTimeAlreadyWaited) {
  // The wait fails after a message at 30 ms: the pause covers only the rest.
  const uint32_t self = system.CurrentThreadId();
  system.At(30, [&] {
    system.PostThreadMessage(self, 0x0113);
    system.fail.wait = true;
  });
  PreciseWait(80);
  EXPECT_EQ(system.NowMs(), 80);
}

class WaitWhileOnTest : public SimTest {
 protected:
  void SetSwitch(int32_t on) {
    runtime.WriteProperty(window.ids.window, window.ids.keyRepeatToggle, kPropertyOnOff, on);
  }
  ModeWindow window = WindowOf(Mode::Cafe);
};

TEST_F(WaitWhileOnTest, RunsTheFullTimeWhileTheSwitchStaysOnWakingOnlyAtTheDueTime) {
  SetSwitch(1);
  EXPECT_TRUE(PreciseWaitWhileOn(500, window, window.ids.keyRepeatToggle));
  EXPECT_EQ(system.NowMs(), 500);
  ASSERT_EQ(system.Timers().size(), 1u);
  EXPECT_EQ(system.Timers()[0].arms, std::vector<int64_t>{-5000000});
  // One wait on the timer and the switch's event: the thread sleeps the
  // whole time instead of waking to read the switch.
  const auto waits = runtime.DllCalls(kDllMsgWaitForMultipleObjects);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0][0], 2);
}

TEST_F(WaitWhileOnTest, EndsAsTheSwitchTurnsOff) {
  SetSwitch(1);
  system.At(12, [&] { SetSwitch(0); });
  EXPECT_FALSE(PreciseWaitWhileOn(500, window, window.ids.keyRepeatToggle));
  EXPECT_EQ(system.NowMs(), 12);
  EXPECT_EQ(system.OpenHandles(), 0);
}

TEST_F(WaitWhileOnTest, MessagesAreDispatchedAndTheWaitGoesOn) {
  SetSwitch(1);
  const uint32_t self = system.CurrentThreadId();
  system.At(20, [&] { system.PostThreadMessage(self, 0x0113); });
  system.At(35, [&] { SetSwitch(0); });
  EXPECT_FALSE(PreciseWaitWhileOn(500, window, window.ids.keyRepeatToggle));
  EXPECT_EQ(system.NowMs(), 35);
  ASSERT_EQ(system.DispatchedMessages().size(), 1u);
  EXPECT_EQ(system.DispatchedMessages()[0].atTicks / 10000, 20);
}

TEST_F(WaitWhileOnTest, WithoutTheRuntimesEventTheSwitchIsReadEveryFewMilliseconds) {
  runtime.SetCore(kCoreSwitchOffEvent, [](std::span<const Arg>) -> int64_t { return 0; });
  SetSwitch(1);
  system.At(12, [&] { SetSwitch(0); });
  EXPECT_FALSE(PreciseWaitWhileOn(500, window, window.ids.keyRepeatToggle));
  EXPECT_GE(system.NowMs(), 12);
  EXPECT_LE(system.NowMs(), 17);
  for (const auto& wait : runtime.DllCalls(kDllMsgWaitForMultipleObjects)) EXPECT_EQ(wait[0], 1);
}

TEST_F(WaitWhileOnTest, SwitchAlreadyOffOrNoTime) {
  EXPECT_FALSE(PreciseWaitWhileOn(50, window, window.ids.keyRepeatToggle));
  EXPECT_FALSE(PreciseWaitWhileOn(0, window, window.ids.keyRepeatToggle));
  SetSwitch(1);
  EXPECT_TRUE(PreciseWaitWhileOn(0, window, window.ids.keyRepeatToggle));
  EXPECT_EQ(system.NowMs(), 0);
}

TEST_F(WaitWhileOnTest, FallbackAlsoWatchesTheSwitch) {
  SetSwitch(1);
  system.fail.createTimer = true;
  system.At(20, [&] { SetSwitch(0); });
  EXPECT_FALSE(PreciseWaitWhileOn(500, window, window.ids.keyRepeatToggle));
  EXPECT_LE(system.NowMs(), 25);
}

}  // namespace
}  // namespace velmora
