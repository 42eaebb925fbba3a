// The polled hotkeys: registration, the timer, and when a press fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/lifetime.h"
#include "platform/key_codes.h"
#include "platform/win32_types.h"
#include "ui/hotkeys.h"
#include "ui/ordered_actions.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/sim_system.h"
#include "tests/ui/stand_ins.h"
#include "ui/mode_window_actions.h"

namespace velmora {
namespace {

using vk::kF10;
using vk::kF11;
using vk::kF3;
using vk::kControl;
using vk::kLeftWindows;
using vk::kMenu;  // Alt
using vk::kShift;
using vk::kSpace;
constexpr int kKeyA = 0x41;  // a key no record of the program uses
constexpr int16_t kDown = static_cast<int16_t>(0x8000);
constexpr int16_t kDownAndPressed = static_cast<int16_t>(0x8001);
constexpr int16_t kPressedSince = 1;  // up now, pressed since the previous query

// The actions that ran, in order: which one and with what argument.
struct ActionRun {
  int action;
  intptr_t argument;
  bool operator==(const ActionRun&) const = default;
};
std::mutex actionRunsMutex;
std::vector<ActionRun> actionRuns;

uint32_t Record(int action, void* argument) {
  std::lock_guard lock(actionRunsMutex);
  actionRuns.push_back({action, reinterpret_cast<intptr_t>(argument)});
  return 0;
}
uint32_t VELMORA_CALLBACK FirstAction(void* argument) { return Record(1, argument); }
uint32_t VELMORA_CALLBACK SecondAction(void* argument) { return Record(2, argument); }

std::vector<ActionRun> TakeActionRuns() {
  std::lock_guard lock(actionRunsMutex);
  return std::exchange(actionRuns, {});
}

// A test's name from a case's description: letters and digits, the rest
// turned into underscores.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}
// Cases print as their description.
template <class Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class HotkeyTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    TakeActionRuns();
  }

  const List<HotkeyRecord>& Table() const { return *globals.hotkeyTable; }

  // Runs one timer tick with these keys held; the number of threads started.
  size_t Tick(std::map<int, int16_t> keys) {
    keyStates.Set(std::move(keys));
    const size_t before = threads.started.size();
    PollHotkeys(nullptr, 0, 0, 0);
    return threads.started.size() - before;
  }

  test::KeyStates keyStates{runtime};
  test::ThreadRecorder threads{runtime};
};

struct PollCase {
  const char* name;
  int32_t keyCode;
  int32_t modifiers;
  int32_t secondKey;
  std::vector<std::map<int, int16_t>> ticks;
  std::vector<int> firingTicks;
};

std::vector<PollCase> PollCases() {
  const std::map<int, int16_t> none;
  const std::map<int, int16_t> f10{{kF10, kDown}};
  const std::map<int, int16_t> f10Tapped{{kF10, kPressedSince}};
  const std::map<int, int16_t> shiftF10{{kShift, kDown}, {kF10, kDown}};
  return {
      {"held over many ticks", kF10, 0, 0, std::vector(12, f10), {0}},
      {"released and pressed again", kF10, 0, 0, {f10, f10, none, none, f10, f10}, {0, 4}},
      {"a press seen first with its pressed bit", kF10, 0, 0, {{{kF10, kDownAndPressed}}, f10}, {0}},
      {"up but pressed since: the other state, re-arms", kF10, 0, 0, {f10, f10Tapped, f10}, {0, 2}},
      {"Shift+F10", kF10, 0, 0, {shiftF10, shiftF10, shiftF10, shiftF10}, {}},
      {"Shift released while F10 stays down", kF10, 0, 0, {shiftF10, shiftF10, f10, f10, f10}, {}},
      {"Shift pressed while F10 stays down", kF10, 0, 0, {f10, shiftF10, f10}, {0}},
      {"Alt, Ctrl or the left Windows key held",
       kF10,
       0,
       0,
       {{{kMenu, kDown}, {kF10, kDown}}, none, {{kControl, kDown}, {kF10, kDown}}, none, {{kLeftWindows, kDown}, {kF10, kDown}}},
       {}},
      {"Ctrl+Shift wanted: alone, exact, one more",
       kF10,
       kHotkeyControl | kHotkeyShift,
       0,
       {f10, none, {{kControl, kDown}, {kShift, kDown}, {kF10, kDown}}, none,
        {{kMenu, kDown}, {kControl, kDown}, {kShift, kDown}, {kF10, kDown}}},
       {2}},
      {"second key: missing, held, then pressed after the key",
       kF10,
       0,
       kKeyA,
       {f10, none, {{kF10, kDown}, {kKeyA, kDown}}, {{kF10, kDown}, {kKeyA, kDown}}, none, f10,
        {{kF10, kDown}, {kKeyA, kDown}}},
       {2}},
      {"second key only pressed since, not held", kF10, 0, kKeyA, {{{kF10, kDown}, {kKeyA, kPressedSince}}}, {}},
      {"release key: fires once after the release, again after the next",
       -kF10,
       0,
       0,
       {f10, f10, f10Tapped, f10Tapped, none, f10, f10Tapped},
       {2, 6}},
      {"release key held down only", -kF10, 0, 0, {f10, f10, none}, {}},
      {"nothing pressed", kF10, 0, 0, {none, none}, {}},
      {"a whole press between two polls", kF10, 0, 0, {none, f10Tapped, none, f10Tapped}, {1, 3}},
      {"a short Shift+F10", kF10, 0, 0, {{{kShift, kPressedSince}, {kF10, kPressedSince}}}, {}},
      {"a short press with its second key", kF10, 0, kKeyA, {f10Tapped, {{kF10, kPressedSince}, {kKeyA, kDown}}}, {1}},
  };
}

// Every case registers its key on a fresh global state.
class HotkeyPollTest : public HotkeyTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(HotkeyPollTest, APressFiresOnceWithExactlyItsModifiersAndSecondKey) {
  const PollCase& c = GetParam();
  ASSERT_NE(RegisterHotkey(&FirstAction, c.keyCode, c.modifiers, c.secondKey, 0), 0);
  std::vector<int> fired;
  for (size_t i = 0; i < c.ticks.size(); ++i) {
    const size_t started = Tick(c.ticks[i]);
    ASSERT_LE(started, 1u);
    if (started) fired.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(fired, c.firingTicks);
}

INSTANTIATE_TEST_SUITE_P(Presses, HotkeyPollTest, ::testing::ValuesIn(PollCases()), CaseName<PollCase>);

TEST_F(HotkeyTest, FiringStartsTheActionWithItsIdOnANewThreadThatWaitsForTheOneStartedBefore) {
  RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
  RegisterHotkey(&SecondAction, kF11, 0, 0, 0);
  RegisterHotkey(&FirstAction, kF3, 0, 0, 0);
  ASSERT_EQ(Tick({{kF11, kDown}, {kF10, kDown}}), 2u);
  ASSERT_EQ(threads.started.size(), 2u);
  EXPECT_EQ(TakeActionRuns(), (std::vector<ActionRun>{{1, kFirstHotkeyId}, {2, kFirstHotkeyId + 1}}));  // table order
  for (size_t i = 0; i < 2; ++i) {
    const auto& args = threads.started[i].args;
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], 0) << "default security";
    EXPECT_EQ(args[1], 0) << "default stack size";
    EXPECT_EQ(args[4], 0) << "runs at once";
  }
  const intptr_t first = threads.started[0].handle, second = threads.started[1].handle;
  EXPECT_EQ(threads.waitedFor, std::vector<intptr_t>{first}) << "the second thread waits for the first";
  EXPECT_EQ(threads.closed, std::vector<intptr_t>{first}) << "then closes its handle";
  // One wait that the thread's end ends, bounded, with no messages.
  const auto waits = runtime.DllCalls(kDllMsgWaitForMultipleObjects);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0][0], 1);
  EXPECT_EQ(static_cast<uint32_t>(waits[0][3]), kTurnWaitMs);
  EXPECT_EQ(waits[0][4], 0);
  std::vector<std::string> order;
  for (const std::string& line : runtime.Log()) {
    if (line == "dll CreateThread" || line == "dll MsgWaitForMultipleObjects" || line == "dll CloseHandle") {
      order.push_back(line.substr(4));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"CreateThread", "CreateThread", "MsgWaitForMultipleObjects", "CloseHandle"}));
  // The handle of the thread started last is kept for the next action, until
  // program end closes it.
  ReleaseActionChain();
  EXPECT_EQ(threads.closed, (std::vector<intptr_t>{first, second}));
}

TEST_F(HotkeyTest, AThreadThatCannotStartLosesThePressAndClosesNothing) {
  RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
  threads.fail = true;
  Tick({{kF10, kDown}});
  EXPECT_TRUE(threads.closed.empty());
  threads.fail = false;
  EXPECT_EQ(Tick({{kF10, kDown}}), 0u) << "the press was handled, even though its thread did not start";
  Tick({});
  EXPECT_EQ(Tick({{kF10, kDown}}), 1u);
  EXPECT_EQ(TakeActionRuns(), (std::vector<ActionRun>{{1, kFirstHotkeyId}})) << "the lost press holds up no later one";
}

// Threads started for actions may begin in any order (a busy machine, a
// scheduler's choice); the actions still run one at a time in the order they
// were started. Here the threads begin in the reverse order, each well
// before the one started ahead of it; a wait on a thread's handle ends when
// that thread has returned.
TEST_F(HotkeyTest, ActionsRunInTheOrderStartedWhicheverThreadBeginsFirst) {
  struct Pending {
    intptr_t routine, parameter;
  };
  std::vector<Pending> pending;
  std::mutex endedMutex;
  std::condition_variable endedChanged;
  std::set<intptr_t> ended;
  runtime.SetDll(kDllCreateThread, [&](std::span<const intptr_t> a) -> intptr_t {
    pending.push_back({a[2], a[3]});
    return static_cast<intptr_t>(pending.size());
  });
  runtime.SetDll(kDllMsgWaitForMultipleObjects, [&](std::span<const intptr_t> a) -> intptr_t {
    const intptr_t thread = *reinterpret_cast<const intptr_t*>(a[1]);
    std::unique_lock lock(endedMutex);
    endedChanged.wait(lock, [&] { return ended.count(thread) != 0; });
    return win32_types::kWaitObject0;
  });
  runtime.SetDll(kDllCloseHandle, [](std::span<const intptr_t>) -> intptr_t { return 1; });
  const std::vector<ActionRun> given = {{1, 0}, {2, 0}, {1, 7}, {2, kFirstHotkeyId}, {1, kFirstHotkeyId + 1}};
  for (const ActionRun& run : given) RunInTurnOnOwnThread(run.action == 1 ? &FirstAction : &SecondAction, static_cast<int32_t>(run.argument));
  ASSERT_EQ(pending.size(), given.size());
  std::vector<std::thread> running;
  for (size_t i = pending.size(); i-- > 0;) {
    running.emplace_back([&, i, p = pending[i]] {
      reinterpret_cast<rt::ThreadRoutine>(p.routine)(reinterpret_cast<void*>(p.parameter));
      std::lock_guard lock(endedMutex);
      ended.insert(static_cast<intptr_t>(i + 1));
      endedChanged.notify_all();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (std::thread& thread : running) thread.join();
  EXPECT_EQ(TakeActionRuns(), given);
}

TEST_F(HotkeyTest, EveryTickReadsTheWantedKeysOnceInKeyOrderBeforeAnyRecordFires) {
  RegisterHotkey(&FirstAction, kF3, 0, 0, 0);
  RegisterHotkey(&FirstAction, kF10, 0, kKeyA, 0);
  RegisterHotkey(&FirstAction, kF11, 4, kF3, 0);  // its second key is another record's key: read once
  keyStates.TakeQueries();
  Tick({{kF3, kDown}});
  // The records' keys and second keys, and the four modifier keys.
  EXPECT_EQ(keyStates.TakeQueries(), (std::vector<int>{kShift, kControl, kMenu, kKeyA, kLeftWindows, kF3, kF10, kF11}));
  std::vector<std::string> calls;
  for (const std::string& line : runtime.Log()) {
    if (line.rfind("dll ", 0) == 0) calls.push_back(line.substr(4));
  }
  const auto firstThread = std::find(calls.begin(), calls.end(), "CreateThread");
  ASSERT_NE(firstThread, calls.end());
  EXPECT_EQ(std::count(calls.begin(), firstThread, "GetAsyncKeyState"), 8);
  EXPECT_EQ(std::count(firstThread, calls.end(), "GetAsyncKeyState"), 0);
}

TEST_F(HotkeyTest, ASecondRegistrationOfTheSameKeyOnlyReplacesTheAction) {
  struct Registration {
    rt::ThreadRoutine action;
    int32_t keyCode, modifiers, secondKey, period;
    int32_t expectedId;
  };
  const Registration steps[] = {
      {&FirstAction, kF10, 0, 0, 0, kFirstHotkeyId},
      {&FirstAction, kF11, 0, 0, 0, kFirstHotkeyId + 1},
      {&SecondAction, kF10, 0, 0, 50, kFirstHotkeyId},  // same key: same id, the period is ignored
      {&FirstAction, kF10, 4, 0, 0, kFirstHotkeyId + 2},  // other modifiers: a record of its own
      {&FirstAction, kF10, 0, kKeyA, 0, kFirstHotkeyId + 3},  // other second key: a record of its own
      {&FirstAction, -kF10, 0, 0, 0, kFirstHotkeyId + 4},  // the release key is another key
  };
  for (const Registration& r : steps) {
    EXPECT_EQ(RegisterHotkey(r.action, r.keyCode, r.modifiers, r.secondKey, r.period), r.expectedId);
  }
  ASSERT_EQ(Table().count, 5);
  const HotkeyRecord& f10 = Table().items[0];
  EXPECT_EQ(f10.id, kFirstHotkeyId);
  EXPECT_EQ(f10.action, &SecondAction);
  EXPECT_EQ(f10.keyCode, kF10);
  for (int32_t i = 0; i < Table().count; ++i) EXPECT_EQ(Table().items[i].id, kFirstHotkeyId + i);
}

TEST_F(HotkeyTest, ReplacingTheActionKeepsTheStateOfAPressInProgress) {
  RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
  EXPECT_EQ(Tick({{kF10, kDown}}), 1u);
  RegisterHotkey(&SecondAction, kF10, 0, 0, 0);
  EXPECT_EQ(Tick({{kF10, kDown}}), 0u);
  Tick({});
  EXPECT_EQ(Tick({{kF10, kDown}}), 1u);
  EXPECT_EQ(TakeActionRuns().back().action, 2);
}

TEST_F(HotkeyTest, KeyCodesWithoutAKeyRegisterNothing) {
  for (int32_t code : {0, 256, -256, 1000, INT32_MIN}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RegisterHotkey(&FirstAction, code, 0, 0, 0), 0);
  }
  EXPECT_EQ(Table().count, 0);
  EXPECT_TRUE(runtime.DllCalls(kDllSetTimer).empty()) << "no record, no timer";
  EXPECT_EQ(RegisterHotkey(&FirstAction, 255, 0, 0, 0), kFirstHotkeyId);
  EXPECT_EQ(RegisterHotkey(&FirstAction, -255, 0, 0, 0), kFirstHotkeyId + 1);
}

struct TimerCase {
  const char* name;
  int32_t firstPeriod;
  intptr_t expectedPeriod;
};

class HotkeyTimerTest : public HotkeyTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(HotkeyTimerTest, ThePollingTimerStartsOnceAtTheFirstRecord) {
  const TimerCase& c = GetParam();
  RegisterHotkey(&FirstAction, kF10, 0, 0, c.firstPeriod);
  RegisterHotkey(&FirstAction, kF11, 0, 0, 0);
  RegisterHotkey(&SecondAction, kF10, 0, 0, 0);
  RegisterHotkey(&FirstAction, kF3, 0, 0, 99);
  const auto timers = runtime.DllCalls(kDllSetTimer);
  ASSERT_EQ(timers.size(), 1u);
  ASSERT_EQ(timers[0].size(), 4u);
  EXPECT_EQ(timers[0][0], 0) << "no window";
  EXPECT_EQ(timers[0][1], kHotkeyPollTimer);
  EXPECT_EQ(timers[0][2], c.expectedPeriod);
  using TimerRoutine = void(VELMORA_CALLBACK*)(void*, uint32_t, uintptr_t, uint32_t);
  EXPECT_EQ(timers[0][3], reinterpret_cast<intptr_t>(static_cast<TimerRoutine>(&PollHotkeys)));
}

INSTANTIATE_TEST_SUITE_P(Periods, HotkeyTimerTest,
                         ::testing::Values(TimerCase{"none given", 0, kDefaultHotkeyPeriodMs}, TimerCase{"negative", -5, kDefaultHotkeyPeriodMs},
                                           TimerCase{"given", 25, 25}),
                         CaseName<TimerCase>);

// The same rules on the simulated clock: the user presses and releases keys
// at given milliseconds, the timer polls every default period (10 ms), and
// the simulated key state keeps each key's "pressed since the last query" bit
// as Windows does.
struct KeyChange {
  int64_t atMs;
  int key;
  bool down;
};

struct TimedCase {
  const char* name;
  int32_t keyCode;
  int32_t modifiers;
  int32_t secondKey;
  std::vector<KeyChange> changes;
  std::vector<int64_t> firedAtPollMs;
};

// One run on a fresh simulated system and fresh global state.
class TimedWorld {
 public:
  TimedWorld() {
    test::ResetGlobals();
    InitGlobals();
  }
  ~TimedWorld() { test::EndProgramCleanly(runtime); }

  // Polls every default period (the records name none) up to `endMs`, none
  // strictly between the two times of `noPolls` (a late poll); the times of
  // the polls that started a thread.
  std::vector<int64_t> Run(const std::vector<KeyChange>& changes, int64_t endMs,
                           std::pair<int64_t, int64_t> noPolls = {}) {
    const int64_t start = system.NowMs();
    for (const KeyChange& change : changes) {
      system.At(start + change.atMs, [this, change] { system.SetKeyDown(change.key, change.down); });
    }
    std::vector<int64_t> fired;
    for (int64_t at = kDefaultHotkeyPeriodMs; at <= endMs; at += kDefaultHotkeyPeriodMs) {
      if (at > noPolls.first && at < noPolls.second) continue;
      rt::Core(kCorePause, rt::IntArg(at - (system.NowMs() - start)));
      const size_t before = threads.started.size();
      PollHotkeys(nullptr, 0, 0, 0);
      if (threads.started.size() > before) fired.push_back(system.NowMs() - start);
    }
    return fired;
  }

  fake::Runtime runtime;
  sim::System system{runtime};
  test::ThreadRecorder threads{runtime};  // after the system: it owns CreateThread and CloseHandle
};

TEST(HotkeyTimingTest, PressesFireOnceWithExactlyTheirModifiersAndSecondKey) {
  const std::vector<TimedCase> cases = {
      {"held for half a second", kF10, 0, 0, {{3, kF10, true}, {503, kF10, false}}, {10}},
      {"a short press between two polls", kF10, 0, 0, {{13, kF10, true}, {17, kF10, false}}, {20}},
      {"two short presses, each between two polls",
       kF10,
       0,
       0,
       {{13, kF10, true}, {15, kF10, false}, {42, kF10, true}, {44, kF10, false}},
       {20, 50}},
      {"held, released, pressed again",
       kF10,
       0,
       0,
       {{3, kF10, true}, {105, kF10, false}, {207, kF10, true}, {300, kF10, false}},
       {10, 210}},
      {"Shift+F10", kF10, 0, 0, {{2, kShift, true}, {5, kF10, true}, {200, kF10, false}, {250, kShift, false}}, {}},
      {"Shift released while F10 stays down",
       kF10,
       0,
       0,
       {{2, kShift, true}, {5, kF10, true}, {100, kShift, false}, {300, kF10, false}},
       {}},
      {"a short Shift+F10 between two polls",
       kF10,
       0,
       0,
       {{12, kShift, true}, {13, kF10, true}, {15, kF10, false}, {17, kShift, false}},
       {}},
      {"chatter inside one poll at the press", kF10, 0, 0,
       {{13, kF10, true}, {14, kF10, false}, {16, kF10, true}, {100, kF10, false}}, {20}},
      {"chatter inside one poll at the release", kF10, 0, 0,
       {{3, kF10, true}, {104, kF10, false}, {105, kF10, true}, {106, kF10, false}}, {10}},
      {"chatter inside one poll at the release, down again at the poll", kF10, 0, 0,
       {{3, kF10, true}, {101, kF10, false}, {102, kF10, true}, {130, kF10, false}}, {10}},
      {"a short press with chatter, all between two polls", kF10, 0, 0,
       {{12, kF10, true}, {13, kF10, false}, {14, kF10, true}, {17, kF10, false}}, {20}},
      {"held with the keyboard repeating it",
       kF10,
       0,
       0,
       {{3, kF10, true}, {253, kF10, true}, {286, kF10, true}, {319, kF10, true}, {352, kF10, true}, {400, kF10, false}},
       {10}},
      {"second key: missing", kF10, 0, kKeyA, {{5, kF10, true}, {100, kF10, false}}, {}},
      {"second key: held first", kF10, 0, kKeyA, {{5, kKeyA, true}, {25, kF10, true}, {100, kF10, false}}, {30}},
      {"second key: pressed after the key",
       kF10,
       0,
       kKeyA,
       {{5, kF10, true}, {25, kKeyA, true}, {100, kF10, false}, {110, kKeyA, false}},
       {}},
      {"second key held, the key pressed between two polls",
       kF10,
       0,
       kKeyA,
       {{5, kKeyA, true}, {23, kF10, true}, {26, kF10, false}},
       {30}},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimedWorld world;
    ASSERT_NE(RegisterHotkey(&FirstAction, c.keyCode, c.modifiers, c.secondKey, 0), 0);
    EXPECT_EQ(world.Run(c.changes, 600), c.firedAtPollMs);
  }
}

// A hold of `key` from `downMs` for `holdMs`, with the keyboard repeating it
// 30 times a second once `repeatDelayMs` have passed; each repeat sets the
// key's "pressed since" bit as a new press would.
std::vector<KeyChange> HoldWithRepeats(int key, int64_t downMs, int64_t holdMs, int64_t repeatDelayMs) {
  std::vector<KeyChange> changes = {{downMs, key, true}};
  for (int64_t repeat = downMs + repeatDelayMs; repeat < downMs + holdMs; repeat += 1000 / 30) {
    changes.push_back({repeat, key, true});
  }
  changes.push_back({downMs + holdMs, key, false});
  return changes;
}

// Two holds in a row, the polls on time: one firing per hold whatever the delay.
TEST(HotkeyTimingTest, AHeldKeyFiresOnceWhateverTheKeyboardRepeatDelay) {
  for (int64_t delayMs : {100, 200, 250, 500}) {
    SCOPED_TRACE(testing::Message() << "repeat delay " << delayMs << " ms");
    TimedWorld world;
    RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
    std::vector<KeyChange> changes = HoldWithRepeats(kF10, 3, 700, delayMs);
    for (const KeyChange& change : HoldWithRepeats(kF10, 1007, 700, delayMs)) changes.push_back(change);
    EXPECT_EQ(world.Run(changes, 2000), (std::vector<int64_t>{10, 1010}));
  }
}

// F11 held 600 ms, the keyboard repeating it after 250 ms, and one poll
// 40 ms late among the repeats: that poll finds the key down with its
// "pressed since" bit set, as after a release and a new press, and the hold
// still toggles F11 once.
TEST(HotkeyTimingTest, F11HeldAcrossALatePollFiresOnce) {
  TimedWorld world;
  RegisterHotkey(&FirstAction, kF11, 0, 0, 0);
  EXPECT_EQ(world.Run(HoldWithRepeats(kF11, 3, 600, 250), 700, {300, 350}), (std::vector<int64_t>{10}));
}

// One poll late by 0 to 1000 ms, its gap beginning before the keyboard
// starts repeating, at its first repeats or well into them: a hold fires
// once whatever the repeat delay and the lateness (the gap may even run
// past the release), and the next press fires again. A short tap between
// two polls that saw the key up fires at the second of them, late or not.
TEST(HotkeyTimingTest, OneFiringPerPressWhateverTheRepeatDelayAndTheLateness) {
  const int64_t period = kDefaultHotkeyPeriodMs;
  for (int64_t latenessMs : {0, 10, 20, 40, 100, 300, 1000}) {
    for (int64_t gapFromMs : {50, 250, 400}) {
      const std::pair<int64_t, int64_t> gap = {gapFromMs, gapFromMs + period + latenessMs};
      for (int64_t delayMs : {33, 250, 500, 1000}) {
        SCOPED_TRACE(testing::Message() << "a poll " << latenessMs << " ms late after the one at " << gapFromMs
                                        << " ms, repeat delay " << delayMs << " ms");
        TimedWorld world;
        RegisterHotkey(&FirstAction, kF11, 0, 0, 0);
        std::vector<KeyChange> changes = HoldWithRepeats(kF11, 3, 600, delayMs);
        changes.push_back({1503, kF11, true});
        changes.push_back({1700, kF11, false});
        EXPECT_EQ(world.Run(changes, 1800, gap), (std::vector<int64_t>{10, 1510}));
      }
      SCOPED_TRACE(testing::Message() << "a tap before a poll " << latenessMs << " ms late after the one at "
                                      << gapFromMs << " ms");
      TimedWorld world;
      RegisterHotkey(&FirstAction, kF11, 0, 0, 0);
      EXPECT_EQ(world.Run({{gapFromMs + 3, kF11, true}, {gapFromMs + 6, kF11, false}}, gap.second + 100, gap),
                std::vector<int64_t>{gap.second});
    }
  }
}

// Between two polls that saw the key down, a release and a new press look
// like a repeat: the "pressed since" bit is the only trace of either. Such a
// press reads as the same hold, never as a second firing of one hold.
TEST(HotkeyTimingTest, AReleaseAndPressBetweenTwoPollsThatSawTheKeyDownIsTheSameHold) {
  struct Case {
    const char* name;
    std::vector<KeyChange> changes;  // times after the poll before the gap
  };
  for (int64_t gapMs : {10, 50, 110, 310}) {
    const int64_t from = 100, to = from + gapMs;
    const Case cases[] = {
        {"released and pressed again, down at the next poll", {{2, kF10, false}, {gapMs - 5, kF10, true}}},
        {"released, pressed and released again", {{2, kF10, false}, {gapMs - 6, kF10, true}, {gapMs - 3, kF10, false}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "poll " << gapMs << " ms after the previous: " << c.name);
      TimedWorld world;
      RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
      std::vector<KeyChange> changes = {{3, kF10, true}};
      for (KeyChange change : c.changes) changes.push_back({from + change.atMs, change.key, change.down});
      changes.push_back({to + 200, kF10, false});
      EXPECT_EQ(world.Run(changes, to + 300, {from, to}), std::vector<int64_t>{10});
    }
  }
}

TEST(HotkeyTimingTest, ThePollLeavesThePressedBitOfOtherKeysAlone) {
  TimedWorld world;
  RegisterHotkey(&FirstAction, kF10, 0, 0, 0);
  world.Run({{3, kSpace, true}, {4, kSpace, false}}, 50);
  EXPECT_EQ(static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, kSpace)), 1) << "still pressed since the last query";
  for (const auto& call : world.runtime.DllCalls(kDllGetAsyncKeyState)) {
    const intptr_t key = call[0];
    EXPECT_TRUE(key == kF10 || key == kShift || key == kControl || key == kMenu || key == kLeftWindows || key == kSpace)
        << key;
  }
}

}  // namespace
}  // namespace velmora
