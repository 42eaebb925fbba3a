// Toggle storms from several threads (a click and hotkeys at once) while the
// workers read their switches; built with ThreadSanitizer.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32_types.h"
#include "ui/ordered_actions.h"
#include "workers/stop_workers.h"
#include "workers/toggle_lock.h"
#include "tests/workers/toggle_fixture.h"
#include "ui/mode_window_actions.h"

namespace velmora {
namespace {

// The workers a window's switches call for, with 自动打P selected.
int ExpectedWorkers(fake::Runtime& runtime, const ModeWindow& window) {
  auto on = [&](uint32_t toggle) { return runtime.ReadProperty(window.ids.window, toggle, kPropertyOnOff) == 1; };
  return (on(window.ids.arrowPlayToggle) ? 2 : 0) + (on(window.ids.keyRepeatToggle) ? 5 : 0) +
         (on(window.ids.autoStartToggle) ? 2 : 0);
}

using ToggleStormTest = ToggleTest;

TEST_F(ToggleStormTest, ConcurrentTogglesLeaveSwitchesAndWorkersInAgreement) {
  auto storm = [this](unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 25; ++i) {
      const ModeWindow& window = random() % 2 ? home : cafe;
      switch (random() % 3) {
        case 0: ToggleArrowPlay(window); break;
        case 1: ToggleKeyRepeat(window); break;
        default: ToggleAutoStart(window); break;
      }
    }
  };
  std::thread clicks(storm, 1u);
  std::thread hotkeys(storm, 2u);
  std::thread moreHotkeys(storm, 3u);
  clicks.join();
  hotkeys.join();
  moreHotkeys.join();

  const int expected = ExpectedWorkers(runtime, home) + ExpectedWorkers(runtime, cafe);
  EXPECT_EQ(live.RunningThreads(), expected);
  EXPECT_EQ(live.OpenThreadHandles(), expected);
  for (const ModeWindow* window : {&home, &cafe}) {
    const bool arrow = Switch(*window, window->ids.arrowPlayToggle) == 1;
    const bool repeat = Switch(*window, window->ids.keyRepeatToggle) == 1;
    EXPECT_FALSE(arrow && repeat) << "F10 and F11 are never on together";
  }
  std::printf("  %d workers running after the storm\n", expected);
}

// Fast off/on sequences on the home window, one step at a time:
//   A F10, K F11, S F3 (a click or a hotkey: the same routine),
//   2 F10 from two threads at once (a click and its hotkey together),
//   a / m select 自动打P / 手动打P,
//   T the next stop's wait times out (a worker that does not leave in time).
// After each step: the three switches and the worker handles held.
struct FastCase {
  const char* name;
  const char* steps;
  std::vector<std::array<int, 4>> after;  // arrow, repeat, autoStart, handles; after the first toggle steps
  friend void PrintTo(const FastCase& c, std::ostream* out) { *out << c.name; }
};

const FastCase kFastCases[] = {
    {"radio changed while on", "AmAA", {{1, 0, 0, 2}, {0, 0, 0, 0}, {1, 0, 0, 1}}},
    {"radio changed while on, click and hotkey together", "Am2", {{1, 0, 0, 2}, {1, 0, 0, 1}}},
    {"click and hotkey together from off", "a2", {{0, 0, 0, 0}}},
    {"F10 stop times out, then on again", "ATAA", {{1, 0, 0, 2}, {0, 0, 0, 1}, {1, 0, 0, 2}}},
    {"F10 refused while the old worker still runs",
     "ATATAA",
     {{1, 0, 0, 2}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 2}}},
    {"F11 stop times out, then on again", "KTKK", {{0, 1, 0, 5}, {0, 0, 0, 1}, {0, 1, 0, 5}}},
    {"F11 refused while the old worker still runs", "KTKTKK", {{0, 1, 0, 5}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 5}}},
    {"F3 stop times out, then on again", "STSS", {{0, 0, 1, 2}, {0, 0, 0, 1}, {0, 0, 1, 2}}},
    {"F3 refused while the old worker still runs", "STSTSS", {{0, 0, 1, 2}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 2}}},
    // A refused start leaves the other of F10 and F11 on, its workers running.
    {"F10 refused while F11 is on", "ATAKTAK", {{1, 0, 0, 2}, {0, 0, 0, 1}, {0, 1, 0, 6}, {0, 1, 0, 6}}},
    {"F11 refused while F10 is on", "KTKATKA", {{0, 1, 0, 5}, {0, 0, 0, 1}, {1, 0, 0, 3}, {1, 0, 0, 3}}},
};

class FastToggleTest : public ToggleTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastToggleTest, NoWorkerOutlivesItsSlotAndNoLoopRunsTwice) {
  const FastCase& c = GetParam();
  size_t checked = 0;
  for (const char* step = c.steps; *step != '\0'; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << (step - c.steps) << " '" << *step << "'");
    switch (*step) {
      case 'a': SelectAutoBeat(home, true); continue;
      case 'm': SelectAutoBeat(home, false); continue;
      case 'T': live.TimeOutNextWaits(1); continue;
      case 'A': ToggleArrowPlay(home); break;
      case 'K': ToggleKeyRepeat(home); break;
      case 'S': ToggleAutoStart(home); break;
      case '2': {
        std::thread click([this] { ToggleArrowPlay(home); });
        std::thread hotkey([this] { ToggleArrowPlay(home); });
        click.join();
        hotkey.join();
        break;
      }
    }
    if (checked >= c.after.size()) continue;  // the last steps end the case; TearDown checks the end
    const std::array<int, 4>& want = c.after[checked++];
    ExpectSwitches(home, {want[0], want[1], want[2]});
    EXPECT_EQ(live.OpenThreadHandles(), want[3]);
  }
  EXPECT_EQ(checked, c.after.size());
  EXPECT_EQ(live.MostCopiesRunning(), 1) << "never two copies of one loop for one window";
}

INSTANTIATE_TEST_SUITE_P(FastOffOn, FastToggleTest, ::testing::ValuesIn(kFastCases));

// Clicks on the home window, A F10, K F11, S F3, and the toggles' switches
// once every action has run.
struct ClickCase {
  const char* name;
  const char* clicks;
  std::array<int, 3> after;  // arrow, repeat, autoStart
  friend void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }
};

void ClickOnHome(char click) {
  switch (click) {
    case 'A': ClickArrowPlay(Mode::Home); break;
    case 'K': ClickKeyRepeat(Mode::Home); break;
    default: ClickAutoStart(Mode::Home); break;
  }
}

// Clicks and hotkeys given back to back, each on a thread of its own. They
// take effect in the order given: F10 and F11 switch each other off, so an
// action run out of turn leaves the other toggle on.
const ClickCase kOrderCases[] = {
    {"F10 then F11", "AK", {0, 1, 0}},
    {"F11 then F10", "KA", {1, 0, 0}},
    {"F10 F11 F10 with F3 between", "ASKA", {1, 0, 1}},
    {"alternating, ending on F11", "SAKSAK", {0, 1, 0}},
};

class ActionOrderTest : public ToggleTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ActionOrderTest, ActionsGivenBackToBackTakeEffectInOrder) {
  const ClickCase& c = GetParam();
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    for (const char* click = c.clicks; *click != '\0'; ++click) ClickOnHome(*click);
    ASSERT_TRUE(AllActionsRun());
    ExpectSwitches(home, c.after);
    // Back to all off for the next round.
    if (Switch(home, home.ids.arrowPlayToggle) == 1) ToggleArrowPlay(home);
    if (Switch(home, home.ids.keyRepeatToggle) == 1) ToggleKeyRepeat(home);
    if (Switch(home, home.ids.autoStartToggle) == 1) ToggleAutoStart(home);
  }
  EXPECT_EQ(live.MostCopiesRunning(), 1);
}

INSTANTIATE_TEST_SUITE_P(BackToBack, ActionOrderTest, ::testing::ValuesIn(kOrderCases));

// A burst of clicks and hotkeys queued behind an action still at work, more
// than any fixed number of slots: each queued action sleeps in one wait on
// the thread started before it (no time-out, no messages to wake it, no
// pause), none is dropped, and they run in the order started.
std::mutex burstMutex;
std::condition_variable burstChanged;
bool burstGateOpen = false;
std::vector<intptr_t> burstRuns;

uint32_t VELMORA_CALLBACK RecordBurstAction(void* argument) {
  std::lock_guard lock(burstMutex);
  burstRuns.push_back(reinterpret_cast<intptr_t>(argument));
  return 0;
}
uint32_t VELMORA_CALLBACK HoldBurstUntilGateOpens(void* argument) {
  {
    std::unique_lock lock(burstMutex);
    burstChanged.wait(lock, [] { return burstGateOpen; });
  }
  return RecordBurstAction(argument);
}

void SetBurstGate(bool open) {
  {
    std::lock_guard lock(burstMutex);
    burstGateOpen = open;
  }
  burstChanged.notify_all();
}

TEST_F(ToggleStormTest, ABurstOfQueuedActionsSleepsUntilItsTurnAndRunsInOrder) {
  constexpr int kBurst = 100;
  SetBurstGate(false);
  {
    std::lock_guard lock(burstMutex);
    burstRuns.clear();
  }
  struct OpenGateAtEnd {
    ~OpenGateAtEnd() { SetBurstGate(true); }  // a failed check leaves no thread waiting
  } openGateAtEnd;
  const auto pauses = [this] {
    const std::vector<std::string> log = runtime.Log();
    return std::count(log.begin(), log.end(), "core " + std::to_string(kCorePause));
  };
  const auto waits = [this] { return runtime.DllCalls(kDllMsgWaitForMultipleObjects); };
  // The chain's head: an action that has not begun its routine yet (it
  // waits for its own turn), so the ones behind it keep their places however
  // long it takes, with no bound for a stuck action to run out.
  globals.lastActionThread.store(rt::Dll(kDllCreateThread, 0, 0, &HoldBurstUntilGateOpens, 0, 0, 0));
  for (int i = 1; i < kBurst; ++i) RunInTurnOnOwnThread(&RecordBurstAction, i);
  ASSERT_TRUE(WaitUntil([&] { return waits().size() >= kBurst - 1; })) << waits().size() << " actions waiting";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a polling wait to show itself
  const std::vector<std::vector<intptr_t>> waited = waits();
  std::set<intptr_t> waiters;  // each thread waits on a handle of its own stack
  for (const std::vector<intptr_t>& wait : waited) waiters.insert(wait[1]);
  EXPECT_EQ(waiters.size(), size_t{kBurst - 1}) << "one waiting thread per queued action";
  EXPECT_LE(waited.size(), size_t{2 * (kBurst - 1)}) << "a queued action wakes once a bound at most, never polls";
  for (const std::vector<intptr_t>& wait : waited) {
    EXPECT_EQ(wait[0], 1) << "one handle";
    EXPECT_EQ(static_cast<uint32_t>(wait[3]), kTurnWaitMs) << "bounded: a stuck action holds the others up no longer";
    EXPECT_EQ(wait[4], 0) << "no messages";
  }
  SetBurstGate(true);
  ASSERT_TRUE(AllActionsRun());
  EXPECT_EQ(pauses(), 0);
  std::vector<intptr_t> expected(kBurst);
  for (int i = 0; i < kBurst; ++i) expected[i] = i;
  std::lock_guard lock(burstMutex);
  EXPECT_EQ(burstRuns, expected) << "every action ran, in the order started";
}

// An earlier action that is stuck (a disk that hangs) holds a later one up
// for the bound of its turn only; the later one then runs.
TEST_F(ToggleStormTest, AStuckActionHoldsTheNextOneUpOnlyForTheBound) {
  SetBurstGate(false);
  {
    std::lock_guard lock(burstMutex);
    burstRuns.clear();
  }
  struct OpenGateAtEnd {
    ~OpenGateAtEnd() { SetBurstGate(true); }
  } openGateAtEnd;
  const auto started = std::chrono::steady_clock::now();
  RunInTurnOnOwnThread(&HoldBurstUntilGateOpens, 0);
  RunInTurnOnOwnThread(&RecordBurstAction, 1);
  const auto ran = [this] {
    std::lock_guard lock(burstMutex);
    return burstRuns == std::vector<intptr_t>{1};
  };
  ASSERT_TRUE(WaitUntil(ran, static_cast<int>(kTurnWaitMs) * 4)) << "the later action never ran";
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kTurnWaitMs))
      << "it waited its turn first";
  SetBurstGate(true);
  ASSERT_TRUE(AllActionsRun());
  EXPECT_TRUE(live.WaitForNoThreads(3000)) << "the stuck action ends once its gate opens";
}

// A toggle action stuck while it holds the toggle lock: the program still
// ends within its bounds, every switch off, and leaves the workers' slots
// and the state to that action (released by the process's end).
TEST_F(ToggleStormTest, ProgramEndGoesOnWithoutALockAStuckActionHolds) {
  ToggleArrowPlay(home);
  ASSERT_EQ(Switch(home, home.ids.arrowPlayToggle), 1);
  std::atomic<bool> release{false}, holding{false};
  std::thread holder([&] {
    const ToggleLock lock;
    holding.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(EndAllWorkers());
  const auto took = std::chrono::steady_clock::now() - started;
  // The tick count and the test's clock round apart by a millisecond or two.
  EXPECT_GE(took, std::chrono::milliseconds(kEndLockWaitMs - 10));
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_EQ(globals.ending.load(), 1);
  ExpectSwitches(home, {0, 0, 0});
  ASSERT_TRUE(live.WaitForNoThreads(3000)) << "the workers leave by themselves, their switch off";
  release.store(true);
  holder.join();
  ToggleAutoStart(home);  // ending: no toggle acts
  ExpectSwitches(home, {0, 0, 0});
}

// The program ends while clicks and hotkeys still arrive on both windows:
// the end marks the program as ending under the toggle lock, so every
// toggle action after it does nothing and no worker starts on the state
// being released.
TEST_F(ToggleStormTest, ProgramEndDuringAStormStopsEverything) {
  std::atomic<bool> ended{false};
  std::atomic<int> togglesAfterEnd{0};
  auto storm = [&](unsigned seed) {
    std::mt19937 random(seed);
    while (togglesAfterEnd.load() < 60) {
      const ModeWindow& window = random() % 2 ? home : cafe;
      switch (random() % 4) {
        case 0: ToggleArrowPlay(window); break;
        case 1: ToggleKeyRepeat(window); break;
        case 2: ToggleAutoStart(window); break;
        default: SelectAutoBeat(window, random() % 2 == 0); break;
      }
      if (ended.load()) togglesAfterEnd.fetch_add(1);
    }
  };
  std::thread clicks(storm, 11u);
  std::thread hotkeys(storm, 12u);
  std::thread moreHotkeys(storm, 13u);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  StopWorkersAndReleaseGlobals();  // the program's end routine
  ended.store(true);
  clicks.join();
  hotkeys.join();
  moreHotkeys.join();
  EXPECT_EQ(globals.ending.load(), 1);
  // Every switch is off: the workers leave by themselves, those the end's
  // bounds did not wait for (a loaded machine, an action it found holding
  // the lock) included. Their handles are the process's end's; the end
  // routine run again (the fixture's) closes them.
  EXPECT_TRUE(live.WaitForNoThreads(10000));
  for (const ModeWindow* window : {&home, &cafe}) {
    EXPECT_EQ(Switch(*window, window->ids.arrowPlayToggle), 0);
    EXPECT_EQ(Switch(*window, window->ids.keyRepeatToggle), 0);
    EXPECT_EQ(Switch(*window, window->ids.autoStartToggle), 0);
  }
  EXPECT_TRUE(files.Names().empty());
  std::printf("  %d workers started before the end\n", live.StartedThreads());
}

// Clicks and hotkeys whose thread cannot start, on the user-interface thread
// (here the test's thread). Such a press is lost at once and the others keep
// their order; the user-interface thread never waits for the actions before
// it, which may wait for the toggle lock, held by program end on this very
// thread.
class ActionStartFailureTest : public ToggleTest {
 protected:
  void SetUp() override {
    ToggleTest::SetUp();
    // The runtime's pause as the live system gives it, and a pause on the
    // user-interface thread caught: the program would hang there, so the
    // test stops at once.
    runtime.SetCore(kCorePause, [this](std::span<const Arg> a) -> int64_t {
      if (std::this_thread::get_id() == uiThread) {
        std::fprintf(stderr, "the user-interface thread paused in an action start\n");
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int32_t>(0, static_cast<int32_t>(a[0].value))));
      return 0;
    });
  }
  const std::thread::id uiThread = std::this_thread::get_id();
};

// Clicks on the home window while an earlier toggle action holds the toggle
// lock; a lower-case letter is the same click whose thread fails to start.
const ClickCase kStartFailures[] = {
    {"two failures while an earlier action is pending", "AkkS", {1, 0, 1}},
    {"a failure first, then actions", "aKS", {0, 1, 1}},
    {"failures between pending actions", "AsKaS", {0, 1, 1}},
    {"every start fails", "aks", {0, 0, 0}},
};

class ActionStartFailureCases : public ActionStartFailureTest,
                                public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ActionStartFailureCases, ALostPressNeverWaitsAndLaterActionsRunInOrder) {
  const ClickCase& c = GetParam();
  std::atomic<bool> release{false}, holding{false};
  std::thread holder([&] {
    const ToggleLock lock;  // an earlier toggle action, still at work
    holding.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  for (const char* click = c.clicks; *click != '\0'; ++click) {
    const bool fails = *click >= 'a';
    if (fails) live.failThreadStarts.store(1);
    ClickOnHome(static_cast<char>(fails ? *click - 'a' + 'A' : *click));
    EXPECT_EQ(live.failThreadStarts.load(), 0);
  }
  release.store(true);
  holder.join();
  ASSERT_TRUE(AllActionsRun());
  ExpectSwitches(home, c.after);
  // A later click still runs after the lost ones.
  ClickAutoStart(Mode::Home);
  ASSERT_TRUE(AllActionsRun());
  EXPECT_EQ(Switch(home, home.ids.autoStartToggle), 1 - c.after[2]);
}

INSTANTIATE_TEST_SUITE_P(Failures, ActionStartFailureCases, ::testing::ValuesIn(kStartFailures));

// Program end stops the workers under the toggle lock, dispatching messages
// while it waits: a hotkey fires there whose action waits for the lock, then
// one whose thread cannot start. The end completes, and the waiting action
// and a later one run (doing nothing, the program ending).
TEST_F(ActionStartFailureTest, AFailedStartDuringProgramEndNeitherWaitsNorHoldsTheEnd) {
  ToggleArrowPlay(home);
  ToggleAutoStart(home);
  bool fired = false;
  live.beforeThreadWait = [&] {
    if (std::this_thread::get_id() != uiThread || fired || globals.ending.load() == 0) return;
    fired = true;
    ClickKeyRepeat(Mode::Home);  // waits for the lock the end holds
    live.failThreadStarts.store(1);
    ClickArrowPlay(Mode::Home);
  };
  StopWorkersAndReleaseGlobals();
  EXPECT_TRUE(fired);
  EXPECT_EQ(live.failThreadStarts.load(), 0);
  ClickAutoStart(Mode::Home);
  // Program end has let go of the order (every toggle action does nothing
  // now) and stopped every worker: the threads left are the actions.
  EXPECT_TRUE(live.WaitForNoThreads(3000));
  ExpectSwitches(home, {0, 0, 0});
}

}  // namespace
}  // namespace velmora
