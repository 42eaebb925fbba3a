// The entry and StartWindow's handlers through the fake runtime (natively
// and, in the 32-bit host, the i686 image's own routines).
#include <gtest/gtest.h>

#include <optional>

#include "app/lifetime.h"
#include "runtime/instance/one_copy.h"
#include "runtime/instance/one_copy_claim.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_runtime.h"
#include "tests/fake/sim_system.h"
#include "tests/i686/run_to_end.h"
#include "state/ids.h"

extern "C" void VelmoraMain();
extern "C" void StartWindowDestroyed();
extern "C" void OpenHomeWindow();
extern "C" void OpenCafeWindow();

namespace velmora {
namespace {

class StartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetGlobals(); }
  fake::Runtime runtime;
};

TEST_F(StartWindowTest, EntryRegistersReleaseBeforeShowingTheStartWindowThenLoopsAndEnds) {
  EXPECT_TRUE(i686::RunToEnd(&VelmoraMain).ended);
  EXPECT_EQ(runtime.EndRoutine(), &StopWorkersAndReleaseGlobals);
  std::vector<std::string> steps;
  for (const std::string& line : runtime.Log()) {
    if (line.rfind("free", 0) != 0) steps.push_back(line);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"core " + std::to_string(kCoreAnotherCopyRuns), "service 3", "start window", "message loop"}));
  EXPECT_EQ(runtime.CreatedWindows(), std::vector<uint32_t>{ids::kStart.window});
  ASSERT_NE(globals.home.automation, nullptr);
  StopWorkersAndReleaseGlobals();
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
}

// A second start while a copy runs: the first copy's window the user saw
// last comes forward (restored when minimised), and the second ends before
// it has a window, a hotkey or a poll, with nothing to release.
TEST_F(StartWindowTest, ASecondStartBringsTheFirstCopyForwardAndEndsWithoutAPoll) {
  sim::System system(runtime);
  runtime.SetCore(kCoreAnotherCopyRuns, [](std::span<const Arg>) -> int64_t { return 1; });
  system.AddProcess({.id = 5, .name = "Velmora.exe"});
  system.AddProcess({.id = 40, .name = "GameApp.exe"});
  system.AddProcess({.id = 60, .name = "notepad.exe"});
  const int32_t start = system.AddWindow({.processId = 5, .className = "VelmoraWindow", .title = "Velmora"});
  const int32_t mode = system.AddWindow({.processId = 5, .className = "VelmoraWindow", .minimised = true});
  const int32_t game = system.AddWindow({.processId = 40, .className = "Stage"});
  const int32_t other = system.AddWindow({.processId = 60, .className = "Notepad"});
  system.RaiseToTop(start);
  system.RaiseToTop(mode);
  system.RaiseToTop(game);
  system.MakeForeground(other);
  EXPECT_TRUE(i686::RunToEnd(&VelmoraMain).ended);
  EXPECT_EQ(system.Foreground(), mode) << "the highest of the first copy's windows";
  EXPECT_FALSE(system.WindowOf(mode)->minimised);
  EXPECT_EQ(runtime.CreatedWindows(), std::vector<uint32_t>{});
  EXPECT_EQ(runtime.EndRoutine(), nullptr) << "nothing was made, nothing to release";
  EXPECT_TRUE(runtime.DllCalls(kDllSetTimer).empty()) << "no hotkey poll";
  EXPECT_TRUE(runtime.DllCalls(kDllGetAsyncKeyState).empty());
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_EQ(system.Faults(), std::vector<std::string>{});
  EXPECT_EQ(system.OpenHandles(), 0);

  // The first copy's mode window closed: its start window comes forward.
  system.DestroyWindow(mode);
  system.MakeForeground(other);
  EXPECT_TRUE(i686::RunToEnd(&VelmoraMain).ended);
  EXPECT_EQ(system.Foreground(), start);
}

// The session's one-copy mutex on the simulated clock, held by a first copy
// (process 5, with its start window) that ends at `holderEndsAtMs` (never:
// nothing), taking its window along and leaving the mutex to a waiting copy.
// The runtime's one-copy rule answers the start over it.
struct SimulatedCopyMutex {
  sim::System& system;
  std::optional<int64_t> holderEndsAtMs;
  bool refuses = false;  // the first copy runs elevated, this one does not
  int32_t holderWindow = 0;
  bool takenOver = false;

  runtime::OneCopySystem Port() {
    return {this,
            [](void* c) {
              return static_cast<SimulatedCopyMutex*>(c)->refuses ? runtime::CopyMutex::kRefused
                                                                   : runtime::CopyMutex::kExists;
            },
            [](void* c, uint32_t ms) {
              auto& self = *static_cast<SimulatedCopyMutex*>(c);
              const int64_t giveUp = self.system.NowMs() + ms;
              if (!self.holderEndsAtMs || *self.holderEndsAtMs > giveUp) {
                self.system.SetNowMs(giveUp);
                return false;
              }
              self.system.SetNowMs(std::max(self.system.NowMs(), *self.holderEndsAtMs));
              self.system.DestroyWindow(self.holderWindow);
              self.system.RemoveProcess(5);
              return self.takenOver = true;
            },
            [](void*) {}, [](const char*) {}};
  }
};

// A start while a first copy runs: a plain second start ends at once, the
// first copy's window forward; the restart as administrator (started to take
// over) waits until the first copy has ended (it ends as soon as the new one
// runs) and then runs, and gives up after its bound when the first never ends.
TEST(OneCopyTest, ACopyStartedToTakeOverRunsOnceTheFirstHasEndedAndWaitsNoLongerThanItsBound) {
  constexpr int64_t kStartMs = 1000;
  struct Case {
    const char* what;
    bool takeOver;
    std::optional<int64_t> firstEndsAtMs;
    bool refuses;
    bool runs;
    int64_t decidedAtMs;
  } cases[] = {
      {"a second start", false, kStartMs + 300, false, false, kStartMs},
      {"the restart as administrator", true, kStartMs + 2000, false, true, kStartMs + 2000},
      {"the first ends as the new one starts", true, kStartMs, false, true, kStartMs},
      {"the first never ends", true, std::nullopt, false, false, kStartMs + runtime::kTakeOverWaitMs},
      {"the first ends just after the bound", true, kStartMs + runtime::kTakeOverWaitMs + 1, false, false,
       kStartMs + runtime::kTakeOverWaitMs},
      {"an elevated first copy, this one not", false, kStartMs + 300, true, false, kStartMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ResetGlobals();
    fake::Runtime program;
    sim::System system(program);
    system.SetNowMs(kStartMs);
    system.AddProcess({.id = 5, .name = "Velmora.exe"});
    system.AddProcess({.id = 60, .name = "notepad.exe"});
    SimulatedCopyMutex mutex{system, c.firstEndsAtMs, c.refuses};
    mutex.holderWindow = system.AddWindow({.processId = 5, .className = "VelmoraWindow", .title = "Velmora"});
    const int32_t other = system.AddWindow({.processId = 60, .className = "Notepad"});
    system.MakeForeground(other);
    int64_t decidedAtMs = -1;
    program.SetCore(kCoreAnotherCopyRuns, [&](std::span<const Arg>) -> int64_t {
      const bool runs = runtime::DecideOneCopy(mutex.Port(), c.takeOver);
      decidedAtMs = system.NowMs();
      return !runs;
    });
    EXPECT_TRUE(i686::RunToEnd(&VelmoraMain).ended);
    EXPECT_EQ(decidedAtMs, c.decidedAtMs);
    EXPECT_EQ(mutex.takenOver, c.runs);
    if (c.runs) {
      EXPECT_EQ(program.CreatedWindows(), std::vector<uint32_t>{ids::kStart.window});
      EXPECT_FALSE(system.WindowOf(mutex.holderWindow)) << "the first copy had ended";
      StopWorkersAndReleaseGlobals();
    } else {
      EXPECT_EQ(program.CreatedWindows(), std::vector<uint32_t>{});
      EXPECT_EQ(system.Foreground(), mutex.holderWindow) << "the first copy's window forward";
      EXPECT_EQ(program.EndRoutine(), nullptr);
    }
    EXPECT_TRUE(program.DllCalls(kDllGetAsyncKeyState).empty());
    EXPECT_EQ(program.LiveBlocks(), 0u);
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
  }
}

TEST_F(StartWindowTest, DestroyingTheStartWindowOpensTheSiteAndEnds) {
  EXPECT_TRUE(i686::RunToEnd(&StartWindowDestroyed).ended);
  const auto calls = runtime.DllCalls(kDllShellExecuteA);
  ASSERT_EQ(calls.size(), 1u);
  const auto& a = calls[0];
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(a[1]), "open");
  EXPECT_STREQ(reinterpret_cast<const char*>(a[2]), "iexplore.exe");
  EXPECT_STREQ(reinterpret_cast<const char*>(a[3]), "velmora.example");
  EXPECT_STREQ(reinterpret_cast<const char*>(a[4]), "");
  EXPECT_EQ(a[5], 1);
}

TEST_F(StartWindowTest, EditionButtonsPauseThenOpenTheirWindowNotModal) {
  struct Case {
    void (*handler)();
    ids::ModeWindowIds window;
  };
  for (const Case& c : {Case{&OpenHomeWindow, ids::kHome}, Case{&OpenCafeWindow, ids::kCafe}}) {
    std::vector<std::pair<int, Arg>> seen;
    runtime.SetLibrary(kLibrarySpecial, kSpecialPause, [&](std::span<const Arg> args) {
      seen.push_back({-1, args[0]});
      return 0;
    });
    runtime.SetCore(kCoreCreateWindow, [&](std::span<const Arg> args) {
      EXPECT_EQ(args.size(), 2u);
      seen.push_back({kCoreCreateWindow, args[0]});
      EXPECT_EQ(args[1].type, kArgTruth);
      EXPECT_EQ(args[1].value, 0u);
      return 0;
    });
    c.handler();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second.type, kArgInt);
    EXPECT_EQ(seen[0].second.value, 500u);
    EXPECT_EQ(seen[1].first, kCoreCreateWindow);
    EXPECT_EQ(seen[1].second.type, kArgWindow);
    EXPECT_EQ(seen[1].second.value, c.window.window);
    EXPECT_EQ(seen[1].second.high, c.window.windowUnit);
  }
}

}  // namespace
}  // namespace velmora
