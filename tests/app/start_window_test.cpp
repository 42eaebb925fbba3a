// The entry and StartWindow's handlers through the fake runtime.
#include <gtest/gtest.h>


#include "app/lifetime.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_runtime.h"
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
  EXPECT_EQ(steps, (std::vector<std::string>{"service 3", "start window", "message loop"}));
  EXPECT_EQ(runtime.CreatedWindows(), std::vector<uint32_t>{ids::kStart.window});
  ASSERT_NE(globals.home.automation, nullptr);
  StopWorkersAndReleaseGlobals();
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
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
