// The program's view of the user's mouse, pointer and key use: the
// runtime's record, stamped by raw input in event order while a reader
// watches it, plus the switches of windows the loops see. The program's own
// keys never count; anything else does.
#include <vector>

#include "app/lifetime.h"
#include "input/keys.h"
#include "input/user_input.h"
#include "platform/win32_types.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

class UserInputTest : public SimTest {
 protected:
  // A reader has watched the record since 40000 (its start counts a key).
  void SetUp() override {
    test::ResetGlobals();
    system.SetNowMs(40000);
    WatchUserInput(true);
    system.SetNowMs(50000);
  }
  static UserInputLook Look() {
    UserInputLook look{};
    LookAtUserInput(look);
    return look;
  }
  void Click(int key) {
    system.SetKeyDown(key, true);
    system.SetKeyDown(key, false);
  }
};

// A key event another program sends (a test driver, an on-screen keyboard):
// SendInput without the program's tag.
void SendUntaggedKey(int key) {
  for (bool up : {false, true}) {
    win32_types::Input input{};
    input.type = win32_types::kInputKeyboard;
    input.ki.wVk = static_cast<uint16_t>(key);
    input.ki.dwFlags = up ? win32_types::kKeyEventKeyUp : 0;
    rt::Dll(kDllSendInput, 1, &input, static_cast<int32_t>(sizeof input));
  }
}

// One kind of use before a look: what the look reports at once, and 400 ms
// later when nothing more happened.
struct UseCase {
  const char* name;
  void (*use)(UserInputTest&, sim::System&);
  bool buttonHeld;
  bool mouseUsed;
  bool keyUsed;  // a key or the pointer
  friend void PrintTo(const UseCase& c, std::ostream* out) { *out << c.name; }
};

const UseCase kUses[] = {
    {"nothing", [](UserInputTest&, sim::System&) {}, false, false, false},
    {"left button held", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x01, true); }, true, true, false},
    {"right button held", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x02, true); }, true, true, false},
    {"middle button held", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x04, true); }, true, true, false},
    {"a side button held", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x05, true); }, true, true, false},
    {"a whole left click", [](UserInputTest&, sim::System& s) {
       s.SetKeyDown(0x01, true);
       s.SetKeyDown(0x01, false);
     }, false, true, false},
    {"a digit typed", [](UserInputTest&, sim::System& s) {
       s.SetKeyDown('7', true);
       s.SetKeyDown('7', false);
     }, false, false, true},
    {"an arrow held by the user", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x25, true); }, false, false, true},
    {"F10 pressed", [](UserInputTest&, sim::System& s) { s.SetKeyDown(0x79, true); }, false, false, true},
    {"a test driver's keys", [](UserInputTest&, sim::System&) { SendUntaggedKey(0x74); }, false, false, true},
    {"the pointer moved", [](UserInputTest&, sim::System& s) { s.MovePointer(); }, false, false, true},
    // The program's own presses carry its tag: the record leaves them out.
    {"the program's own F5 and arrow", [](UserInputTest&, sim::System&) {
       SendKey(0x74, KeyStroke::kDownOnly);
       SendKey(0x74, KeyStroke::kUpOnly);
       SendKey(0x25, KeyStroke::kDownOnly);
       SendKey(0x25, KeyStroke::kUpOnly);
     }, false, false, false},
};

class UserInputUseTest : public UserInputTest, public ::testing::WithParamInterface<UseCase> {};

TEST_P(UserInputUseTest, ALookCountsTheUsersButtonsAndKeysOnly) {
  const UseCase& c = GetParam();
  c.use(*this, system);
  const UserInputLook look = Look();
  EXPECT_EQ(look.atMs, 50000u);
  EXPECT_EQ(look.buttonHeld, c.buttonHeld);
  EXPECT_EQ(look.mouseIdleMs, c.mouseUsed ? 0u : kNeverUsedMs);
  EXPECT_EQ(look.typingIdleMs, c.keyUsed ? 0u : 10000u) << "else since the start's key";
  EXPECT_EQ(look.idleMs, c.mouseUsed || c.keyUsed ? 0u : 10000u);
  EXPECT_EQ(look.buttonEvents != 0, c.mouseUsed);
  EXPECT_EQ(look.typingEvents > 1, c.keyUsed);

  system.SetNowMs(50400);
  const UserInputLook later = Look();
  EXPECT_EQ(later.buttonHeld, c.buttonHeld) << "a held button stays held until its release";
  EXPECT_EQ(later.buttonEvents, look.buttonEvents);
  EXPECT_EQ(later.typingEvents, look.typingEvents);
  EXPECT_EQ(later.mouseIdleMs, c.mouseUsed ? 400u : kNeverUsedMs);
  EXPECT_EQ(later.idleMs, c.mouseUsed || c.keyUsed ? 400u : 10400u);
}

INSTANTIATE_TEST_SUITE_P(Uses, UserInputUseTest, ::testing::ValuesIn(kUses));

// Reading the record takes no key's "pressed since" bit: another program
// that reads its keys that way keeps every press.
TEST_F(UserInputTest, ALookReadsNoKeyState) {
  Click(0x01);
  Click('Q');
  Look();
  EXPECT_TRUE(runtime.DllCalls(kDllGetAsyncKeyState).empty());
  EXPECT_EQ(static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, 'Q')), 1);
}

// Several loops look in turn; each sees every use, whoever looked first.
TEST_F(UserInputTest, EveryLookSeesEveryUse) {
  Click(0x01);
  EXPECT_EQ(Look().mouseIdleMs, 0u);  // one loop
  system.SetNowMs(50030);
  const UserInputLook other = Look();  // another loop
  EXPECT_EQ(other.mouseIdleMs, 30u);
  EXPECT_EQ(other.idleMs, 30u);
}

// The latest use of either kind counts for the idle time; the mouse's own
// time ignores the keys; the mouse's time runs from the release.
TEST_F(UserInputTest, IdleTimeFollowsTheLatestUseOfEitherKind) {
  system.SetKeyDown(0x01, true);
  system.SetNowMs(50200);
  system.SetKeyDown(0x01, false);
  system.SetNowMs(50300);
  Click('5');
  system.SetNowMs(50500);
  const UserInputLook look = Look();
  EXPECT_EQ(look.mouseIdleMs, 300u);
  EXPECT_EQ(look.idleMs, 200u);
}

TEST_F(UserInputTest, ASwitchOfWindowsCountsAsAUse) {
  RecordWindowSwitch();
  system.SetNowMs(50250);
  const UserInputLook look = Look();
  EXPECT_EQ(look.idleMs, 250u);
  EXPECT_EQ(look.mouseIdleMs, kNeverUsedMs);
}

// The record follows the input only while someone watches it: the first
// reader's start counts a key and takes the buttons down at that moment,
// the last one's stop leaves later input unseen.
TEST_F(UserInputTest, TheRecordFollowsInputOnlyWhileWatched) {
  WatchUserInput(true);  // a second reader
  WatchUserInput(false);
  EXPECT_EQ(system.InputWatchers(), 1);
  Click('Q');
  EXPECT_EQ(Look().typingIdleMs, 0u) << "one reader still watches";
  WatchUserInput(false);
  EXPECT_EQ(system.InputWatchers(), 0);
  system.SetNowMs(50100);
  Click('Q');
  Click(0x01);
  const UserInputLook unwatched = Look();
  EXPECT_EQ(unwatched.typingIdleMs, 100u) << "nobody watched the second key";
  EXPECT_EQ(unwatched.mouseIdleMs, kNeverUsedMs);

  system.SetKeyDown(0x02, true);  // held before the next reader starts
  system.SetNowMs(50200);
  WatchUserInput(true);
  const UserInputLook restarted = Look();
  EXPECT_TRUE(restarted.buttonHeld);
  EXPECT_EQ(restarted.typingIdleMs, 0u) << "the start counts a key";
  WatchUserInput(false);
}

// The tick count wraps after 49.7 days; idle times are differences.
TEST_F(UserInputTest, IdleTimeSpansTheTickCountsWrap) {
  system.SetNowMs(0xFFFFFFF0LL);
  Click(0x02);
  system.SetNowMs(0x100000010LL);
  EXPECT_EQ(Look().mouseIdleMs, 32u);
}

}  // namespace
}  // namespace velmora
