// Global state through the fake runtime: created once, released exactly once,
// in the order the program depends on.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "app/lifetime.h"
#include "platform/key_codes.h"
#include "state/globals.h"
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
  void SetUp() override { new (&globals) Globals{}; }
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
// objects go and frees every container once, in order.
TEST_F(GlobalsTest, ReleaseFreesEverythingOnceInOrder) {
  InitGlobals();
  const void* hotkeys = globals.hotkeyTable;
  const void* homeHolder = globals.home.automation;
  const void* homeRect = globals.home.gameRect;
  const void* homeKeys = globals.home.arrowKeys;
  const void* cafeHolder = globals.cafe.automation;
  const void* cafeRect = globals.cafe.gameRect;
  const void* cafeKeys = globals.cafe.arrowKeys;
  const size_t logStart = runtime.Log().size();

  ReleaseGlobals();

  // Frees and releases only: stopping the (absent) workers first adds
  // operating-system calls but nothing else.
  const std::vector<std::string> log = runtime.Log();
  std::vector<std::string> released;
  for (auto line = log.begin() + static_cast<long>(logStart); line != log.end(); ++line) {
    if (line->rfind("dll ", 0) != 0) released.push_back(*line);
  }
  EXPECT_EQ(released, (std::vector<std::string>{
                          Release(homeHolder), Free(homeHolder), Free(homeRect), Free(hotkeys), Free(homeKeys),
                          Free(cafeRect), Release(cafeHolder), Free(cafeHolder), Free(cafeKeys)}));
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_TRUE(runtime.Faults().empty());
}

TEST_F(GlobalsTest, ReleaseFreesFilledLists) {
  InitGlobals();
  Append(*globals.hotkeyTable, HotkeyRecord{kFirstHotkeyId, nullptr, vk::kF10, 0, 0, 0});
  Append(*globals.home.arrowKeys, 3001);
  Append(*globals.cafe.arrowKeys, 2500);

  ReleaseGlobals();
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_TRUE(runtime.Faults().empty()) << runtime.Faults()[0];
}

}  // namespace
}  // namespace velmora
