// PressKey sends a full press that the foreground window receives, with the
// scan code of the layout and the extended flag exactly for keys that produce
// no character. The key-up follows from the plug-in's own thread after a hold
// of at least a 60 Hz frame, and no key stays down once the object is gone.
#include <gtest/gtest.h>

#include "tests/plugin-e2e/program/plugin_fixture.h"
#include "tests/plugin-e2e/program/test_window.h"
#include "runtime/automation/automation_client.h"

namespace velmora::plugin::testing {
namespace {

bool ExtendedBit(LPARAM flags) { return (flags >> 24) & 1; }
UINT ScanCode(LPARAM flags) { return (flags >> 16) & 0xFF; }

class PressKeyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new TestWindow(300, 500, 200, 100, std::vector<PlacedPicture>{});
    visible_ = window_->ShowAndWaitUntilVisible();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(visible_) << "the test window never appeared on the screen";
    SetForegroundWindow(window_->Handle());
    PumpMessages(20);
    window_->ClearKeyMessages();
    ASSERT_TRUE(plugin_.Loaded());
    object_ = plugin_.CreateObject();
    ASSERT_TRUE(object_);
  }

  // The down and up messages of one press of `virtualKey`.
  void ExpectPress(const std::vector<KeyMessage>& keys, UINT virtualKey, bool extended) {
    ASSERT_EQ(2u, keys.size()) << "key " << virtualKey;
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), keys[0].message);
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), keys[1].message);
    EXPECT_GE(keys[1].time - keys[0].time, 16) << "key " << virtualKey << " held for a 60 Hz frame";
    for (const KeyMessage& key : keys) {
      EXPECT_EQ(virtualKey, key.virtualKey);
      EXPECT_EQ(extended, ExtendedBit(key.flags)) << "key " << virtualKey;
      EXPECT_EQ(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) & 0xFF, ScanCode(key.flags));
    }
  }

  static TestWindow* window_;
  static bool visible_;
  LoadedPlugin plugin_;
  ComPtr<IDispatch> object_;
};

TestWindow* PressKeyTest::window_ = nullptr;
bool PressKeyTest::visible_ = false;

struct KeyCase {
  UINT virtualKey;
  bool extended;
};
constexpr KeyCase kKeys[] = {
    {VK_LEFT, true}, {VK_UP, true},      {VK_F5, true}, {VK_RETURN, false},
    {VK_SPACE, false}, {'A', false},
};

TEST_F(PressKeyTest, TheForegroundWindowReceivesTheWholePress) {
  for (const KeyCase& key : kKeys) {
    window_->ClearKeyMessages();
    PressKey(object_.Get(), key.virtualKey);
    ExpectPress(window_->WaitForKeyMessages(2, 3000), key.virtualKey, key.extended);
  }
}

TEST_F(PressKeyTest, CodesOutsideTheKeyRangeSendNothing) {
  for (long code : {0L, -1L, 255L, 256L, 0x10025L}) PressKey(object_.Get(), code);
  EXPECT_TRUE(window_->WaitForKeyMessages(1, 300).empty());
}

TEST_F(PressKeyTest, ReleasingTheObjectDuringAHoldSendsTheKeyUpAtOnce) {
  PressKey(object_.Get(), VK_UP);
  object_.Reset();  // the last reference: the program ends during the hold
  EXPECT_EQ(0, GetAsyncKeyState(VK_UP) & 0x8000) << "the key is up when the release returns";
  const std::vector<KeyMessage>& keys = window_->WaitForKeyMessages(2, 3000);
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), keys[0].message);
  EXPECT_EQ(static_cast<UINT>(WM_KEYUP), keys[1].message);
}

TEST_F(PressKeyTest, TheRuntimeClientPressesThroughItsOwnObject) {
  alignas(void*) uint32_t holder[2] = {0, 0};
  runtime::AutomationPressKey(holder, VK_RIGHT);
  ExpectPress(window_->WaitForKeyMessages(2, 3000), VK_RIGHT, true);
  runtime::AutomationRelease(holder);
}

}  // namespace
}  // namespace velmora::plugin::testing
