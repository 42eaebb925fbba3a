// The program-wide record of the user's mouse and key use: what one look
// counts, what it leaves to the hotkey poll, and how every look shares the
// record.
#include <vector>

#include "app/lifetime.h"
#include "input/user_input.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

class UserInputTest : public SimTest {
 protected:
  void SetUp() override {
    test::ResetGlobals();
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

// One kind of use before a look: what the look reports at once, and 400 ms
// later when nothing more happened.
struct UseCase {
  const char* name;
  std::vector<int> held;     // down during the look
  std::vector<int> clicked;  // pressed and released before the look
  bool buttonHeld;
  bool mouseUsed;
  bool keyUsed;
  friend void PrintTo(const UseCase& c, std::ostream* out) { *out << c.name; }
};

const UseCase kUses[] = {
    {"nothing", {}, {}, false, false, false},
    {"left button held", {0x01}, {}, true, true, false},
    {"right button held", {0x02}, {}, true, true, false},
    {"middle button held", {0x04}, {}, true, true, false},
    {"a whole left click since the last look", {}, {0x01}, false, true, false},
    {"a whole right click since the last look", {}, {0x02}, false, true, false},
    {"a digit typed", {}, {'7'}, false, false, true},
    {"a letter held", {'Q'}, {}, false, false, true},
    {"number pad digit", {}, {0x65}, false, false, true},
    {"Backspace", {}, {0x08}, false, false, true},
    {"Delete", {}, {0x2E}, false, false, true},
    {"punctuation", {}, {0xBE}, false, false, true},
    // The program's own keys and the hotkeys are not the user's typing.
    {"Enter and F5 (the prompts' keys)", {}, {0x0D, 0x74}, false, false, false},
    {"the arrows and space (the dance keys)", {0x25, 0x26, 0x27, 0x28, 0x20}, {}, false, false, false},
    {"F3, F10 and F11 (the hotkeys)", {}, {0x72, 0x79, 0x7A}, false, false, false},
    {"Shift, Control and Alt", {0x10, 0x11, 0x12}, {}, false, false, false},
};

class UserInputUseTest : public UserInputTest, public ::testing::WithParamInterface<UseCase> {};

TEST_P(UserInputUseTest, ALookCountsButtonsAndTypingKeysOnly) {
  const UseCase& c = GetParam();
  for (int key : c.held) system.SetKeyDown(key, true);
  for (int key : c.clicked) Click(key);
  const UserInputLook look = Look();
  EXPECT_EQ(look.atMs, 50000u);
  EXPECT_EQ(look.buttonHeld, c.buttonHeld);
  EXPECT_EQ(look.mouseIdleMs, c.mouseUsed ? 0u : kNeverUsedMs);
  EXPECT_EQ(look.idleMs, c.mouseUsed || c.keyUsed ? 0u : kNeverUsedMs);

  for (int key : c.held) system.SetKeyDown(key, false);
  system.SetNowMs(50400);
  const UserInputLook later = Look();
  EXPECT_FALSE(later.buttonHeld);
  EXPECT_EQ(later.mouseIdleMs, c.mouseUsed ? 400u : kNeverUsedMs);
  EXPECT_EQ(later.idleMs, c.mouseUsed || c.keyUsed ? 400u : kNeverUsedMs);
}

INSTANTIATE_TEST_SUITE_P(Uses, UserInputUseTest, ::testing::ValuesIn(kUses));

// The hotkey poll judges a press that fell between two polls by the key's
// "pressed since" bit, and the modifiers held with it the same way: a look
// must leave those bits for it.
TEST_F(UserInputTest, TheHotkeysAndModifiersKeepTheirPressedSinceBits) {
  for (int key : {0x72, 0x79, 0x7A, 0x10, 0x11, 0x12, 0x5B}) Click(key);
  Look();
  for (int key : {0x72, 0x79, 0x7A, 0x10, 0x11, 0x12, 0x5B}) {
    EXPECT_EQ(static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, key)), 1) << key;
  }
}

// Two loops look in turn: a click whose "pressed since" bit one loop's look
// takes is still seen by the other through the shared record.
TEST_F(UserInputTest, AClickTakenByOneLookIsSeenByTheNext) {
  Click(0x01);
  EXPECT_EQ(Look().mouseIdleMs, 0u);  // one loop
  system.SetNowMs(50030);
  const UserInputLook other = Look();  // the other loop, the bit gone
  EXPECT_EQ(other.mouseIdleMs, 30u);
  EXPECT_EQ(other.idleMs, 30u);
}

// The latest use of either kind counts for the idle time; the mouse's own
// time ignores the keys.
TEST_F(UserInputTest, IdleTimeFollowsTheLatestUseOfEitherKind) {
  Click(0x01);
  Look();
  system.SetNowMs(50300);
  Click('5');
  Look();
  system.SetNowMs(50500);
  const UserInputLook look = Look();
  EXPECT_EQ(look.mouseIdleMs, 500u);
  EXPECT_EQ(look.idleMs, 200u);
}

// The tick count wraps after 49.7 days; idle times are differences.
TEST_F(UserInputTest, IdleTimeSpansTheTickCountsWrap) {
  system.SetNowMs(0xFFFFFFF0LL);
  Click(0x02);
  Look();
  system.SetNowMs(0x100000010LL);
  EXPECT_EQ(Look().mouseIdleMs, 32u);
}

}  // namespace
}  // namespace velmora
