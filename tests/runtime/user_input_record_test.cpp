// The record of the user's own input, fed as the input hooks feed it: events
// in order, each with the extra information its sender put in it.
#include "runtime/user_input_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::runtime {
namespace {

constexpr uintptr_t kUntagged = 0;  // the user, a remote desktop, a test driver

UserInputState ReadAt(const UserInputRecord& record, uint32_t nowMs) {
  UserInputState state{};
  record.Read(state, nowMs);
  return state;
}

TEST(UserInputRecordTest, TheProgramsOwnTaggedEventsAreLeftOut) {
  UserInputRecord record;
  record.OnKey(kOwnInputTag, 100);
  record.OnButton(kButtonLeft, true, kOwnInputTag, 110);
  const UserInputState state = ReadAt(record, 120);
  EXPECT_EQ(state.nowMs, 120u);
  EXPECT_EQ(state.flags & (kKeyUseSeen | kButtonUseSeen), 0u);
  EXPECT_EQ(state.buttonsHeld, 0u);
  EXPECT_EQ(state.buttonEvents, 0u);
}

// Another program's injected keys (a test driver, a remote desktop, an
// on-screen keyboard) are the user's as far as the program can tell.
TEST(UserInputRecordTest, UntaggedKeysCountWhoeverSentThem) {
  UserInputRecord record;
  record.OnKey(kUntagged, 100);
  record.OnKey(kOwnInputTag, 150);
  record.OnKey(0x1234, 170);  // another sender's own tag
  const UserInputState state = ReadAt(record, 200);
  EXPECT_NE(state.flags & kKeyUseSeen, 0u);
  EXPECT_EQ(state.lastKeyMs, 170u);
  EXPECT_EQ(state.flags & kButtonUseSeen, 0u);
}

// A button pressed before a search and released after it reads held at
// every read between, however long the search; each press and release is
// one event, so two reads with equal counts had no use between them.
TEST(UserInputRecordTest, AButtonHeldAcrossASearchIsSeenHeldThroughout) {
  UserInputRecord record;
  record.OnButton(kButtonRight, true, kUntagged, 100);
  for (uint32_t at : {101u, 180u, 260u}) {
    const UserInputState state = ReadAt(record, at);
    EXPECT_EQ(state.buttonsHeld, kButtonRight) << at;
    EXPECT_EQ(state.buttonEvents, 1u) << at;
    EXPECT_EQ(state.lastButtonMs, 100u) << at;
  }
  record.OnButton(kButtonRight, false, kUntagged, 300);
  const UserInputState released = ReadAt(record, 301);
  EXPECT_EQ(released.buttonsHeld, 0u);
  EXPECT_EQ(released.buttonEvents, 2u);
  EXPECT_EQ(released.lastButtonMs, 300u) << "quiet counts from the release";
}

TEST(UserInputRecordTest, ButtonsAreHeldApart) {
  UserInputRecord record;
  record.OnButton(kButtonLeft, true, kUntagged, 10);
  record.OnButton(kButtonMiddle, true, kUntagged, 20);
  record.OnButton(kButtonLeft, false, kUntagged, 30);
  EXPECT_EQ(ReadAt(record, 40).buttonsHeld, kButtonMiddle);
  record.OnButton(kButtonMiddle, false, kUntagged, 50);
  EXPECT_EQ(ReadAt(record, 60).buttonsHeld, 0u);
}

// Without hooks the buttons' state is read: a change between two readings,
// or a whole click between them (only the "pressed since" bit shows it),
// is a use at the reading.
struct ReadingCase {
  const char* name;
  uint32_t heldBefore, heldNow, pressedSince;
  bool used;
  friend void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }
};

const ReadingCase kReadings[] = {
    {"nothing", 0, 0, 0, false},
    {"pressed", 0, kButtonLeft, kButtonLeft, true},
    {"still held", kButtonLeft, kButtonLeft, 0, false},
    {"released", kButtonLeft, 0, 0, true},
    {"a whole click between two readings", 0, 0, kButtonRight, true},
    {"another button pressed while one is held", kButtonLeft, kButtonLeft | kButtonX1, kButtonX1, true},
};

class UserInputReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(UserInputReadingTest, AReadingRecordsWhatChanged) {
  const ReadingCase& c = GetParam();
  UserInputRecord record;
  record.OnButtonsRead(c.heldBefore, c.heldBefore, 100);
  const UserInputState before = ReadAt(record, 100);
  record.OnButtonsRead(c.heldNow, c.pressedSince, 200);
  const UserInputState after = ReadAt(record, 200);
  EXPECT_EQ(after.buttonsHeld, c.heldNow);
  EXPECT_EQ(after.buttonEvents != before.buttonEvents, c.used);
  if (c.used) EXPECT_EQ(after.lastButtonMs, 200u);
  EXPECT_EQ(after.flags & kInputFromHooks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Readings, UserInputReadingTest, ::testing::ValuesIn(kReadings));

struct MouseMessageCase {
  uint32_t message, mouseData;
  bool isButton;
  uint32_t button;
  bool down;
};

TEST(UserInputRecordTest, MouseMessagesNameTheirButton) {
  const MouseMessageCase cases[] = {
      {0x0200, 0, false, 0, false},                 // a move
      {0x020A, 0x00780000, false, 0, false},        // the wheel
      {0x0201, 0, true, kButtonLeft, true},         {0x0202, 0, true, kButtonLeft, false},
      {0x0204, 0, true, kButtonRight, true},        {0x0205, 0, true, kButtonRight, false},
      {0x0207, 0, true, kButtonMiddle, true},       {0x0208, 0, true, kButtonMiddle, false},
      {0x020B, 0x00010000, true, kButtonX1, true},  {0x020C, 0x00020000, true, kButtonX2, false},
  };
  for (const MouseMessageCase& c : cases) {
    uint32_t button = 0;
    bool down = false;
    ASSERT_EQ(ButtonOfMouseMessage(c.message, c.mouseData, button, down), c.isButton) << std::hex << c.message;
    if (!c.isButton) continue;
    EXPECT_EQ(button, c.button) << std::hex << c.message;
    EXPECT_EQ(down, c.down) << std::hex << c.message;
  }
}

}  // namespace
}  // namespace velmora::runtime
