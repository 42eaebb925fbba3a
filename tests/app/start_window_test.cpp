// The entry and StartWindow's handlers through the fake runtime.
#include <gtest/gtest.h>


#include "app/lifetime.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_runtime.h"
#include "tests/fake/sim_system.h"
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
  EXPECT_THROW(VelmoraMain(), fake::ProgramEnded);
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
  EXPECT_THROW(VelmoraMain(), fake::ProgramEnded);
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
  EXPECT_THROW(VelmoraMain(), fake::ProgramEnded);
  EXPECT_EQ(system.Foreground(), start);
}

TEST_F(StartWindowTest, DestroyingTheStartWindowOpensTheSiteAndEnds) {
  EXPECT_THROW(StartWindowDestroyed(), fake::ProgramEnded);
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
