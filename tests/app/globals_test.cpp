// Global state through the fake runtime: created once, released exactly once,
// each automation object before its holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/lifetime.h"
#include "platform/key_codes.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_runtime.h"
#include "ui/hotkeys.h"

namespace velmora {
namespace {

std::string Free(const void* block) {
  char text[32];
  std::snprintf(text, sizeof text, "free %p", block);
  return text;
}
std::string Release(const void* holder) {
  char text[48];
  std::snprintf(text, sizeof text, "library %d.%d %p", kLibraryAutomation, kAutomationRelease, holder);
  return text;
}

class GlobalsTest : public ::testing::Test {
 protected:
  // Each test starts from the zeroed state the program starts with.
  void SetUp() override { test::ResetGlobals(); }
  fake::Runtime runtime;
};

TEST_F(GlobalsTest, InitCreatesEveryContainerEmpty) {
  InitGlobals();
  for (ModeState* state : {&globals.home, &globals.cafe}) {
    ASSERT_NE(state->automation, nullptr);
    EXPECT_EQ(state->automation->words[0], 0u);
    ASSERT_NE(state->gameRect, nullptr);
    const Point corner = LoadLeftTop(*state->gameRect);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    ASSERT_NE(state->arrowKeys, nullptr);
    EXPECT_EQ(state->arrowKeys->count, 0);
  }
  EXPECT_EQ(globals.hotkeyTable->count, 0);
  EXPECT_NE(globals.home.automation, globals.cafe.automation);
}

// Ending without ever opening a mode window still lets both automation
// objects go and frees every container exactly once, and nothing else; each
// automation object is let go before its holder, which carries its pointer,
// is freed.
TEST_F(GlobalsTest, ReleaseFreesEverythingOnceAndLetsEachObjectGoBeforeItsHolder) {
  InitGlobals();
  const void* homeHolder = globals.home.automation;
  const void* cafeHolder = globals.cafe.automation;
  std::vector<std::string> expected = {Release(homeHolder), Release(cafeHolder)};
  for (const void* block : {static_cast<const void*>(globals.hotkeyTable),
                            homeHolder, static_cast<const void*>(globals.home.gameRect),
                            static_cast<const void*>(globals.home.arrowKeys), cafeHolder,
                            static_cast<const void*>(globals.cafe.gameRect),
                            static_cast<const void*>(globals.cafe.arrowKeys)}) {
    expected.push_back(Free(block));
  }
  const size_t logStart = runtime.Log().size();

  StopWorkersAndReleaseGlobals();

  // Frees and releases only: stopping the (absent) workers first adds
  // operating-system calls and reads of the clock (the end's bounds) but
  // nothing else.
  const std::vector<std::string> log = runtime.Log();
  std::vector<std::string> released;
  for (auto line = log.begin() + static_cast<long>(logStart); line != log.end(); ++line) {
    if (line->rfind("dll ", 0) != 0 && *line != "core " + std::to_string(kCoreTickCount)) released.push_back(*line);
  }
  auto at = [&](const std::string& line) { return std::find(released.begin(), released.end(), line); };
  for (const void* holder : {homeHolder, cafeHolder}) {
    EXPECT_LT(at(Release(holder)), at(Free(holder))) << "the object goes before its holder";
  }
  std::sort(released.begin(), released.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(released, expected);
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_TRUE(runtime.Faults().empty());
}

TEST_F(GlobalsTest, ReleaseFreesFilledLists) {
  InitGlobals();
  Append(*globals.hotkeyTable, HotkeyRecord{kFirstHotkeyId, nullptr, vk::kF10, 0, 0, 0});
  Append(*globals.home.arrowKeys, 3001);
  Append(*globals.cafe.arrowKeys, 2500);

  StopWorkersAndReleaseGlobals();
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_TRUE(runtime.Faults().empty()) << runtime.Faults()[0];
}

}  // namespace
}  // namespace velmora
