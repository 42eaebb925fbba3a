// The record of the user's own input, fed as raw input feeds it: events in
// order, each with the extra information its sender put in it; and what it
// mends at a read from the system's own view of its input.
#include "runtime/user_input/user_input_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::runtime {
namespace {

constexpr uintptr_t kUntagged = 0;  // the user, a remote desktop, a test driver

// The system's view: its latest input and the buttons down now. Each
// button's state read is counted.
struct Witness final : InputWitness {
  uint32_t lastInputMs = 0;
  uint32_t buttonsDown = 0;
  int buttonReads = 0;
  uint32_t LastInputMs() override { return lastInputMs; }
  bool ButtonDown(uint32_t button) override {
    ++buttonReads;
    return (buttonsDown & button) != 0;
  }
};

// A record whose source was started at 0 (its key-now stamp included).
UserInputRecord& Started(UserInputRecord& record) {
  record.Start(0, 0);
  record.SetFromEvents(true);
  return record;
}

UserInputState ReadAt(UserInputRecord& record, uint32_t nowMs) {
  Witness witness;
  UserInputState state{};
  record.Read(state, nowMs, witness);
  return state;
}

TEST(UserInputRecordTest, TheProgramsOwnTaggedEventsAreLeftOut) {
  UserInputRecord record;
  record.OnKey(kOwnInputTag, 100);
  record.OnButton(kButtonLeft, true, kOwnInputTag, 110);
  record.OnMouse(kRawRightDown | kRawWheel, true, kOwnInputTag, 115);
  const UserInputState state = ReadAt(record, 120);
  EXPECT_EQ(state.nowMs, 120u);
  EXPECT_EQ(state.flags & (kKeyUseSeen | kButtonUseSeen | kMoveSeen), 0u);
  EXPECT_EQ(state.buttonsHeld, 0u);
  EXPECT_EQ(state.buttonEvents, 0u);
  EXPECT_EQ(state.keyEvents, 0u);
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
  EXPECT_EQ(state.keyEvents, 2u);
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

// Without an event source the buttons' state is read: a change between two readings,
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
  EXPECT_EQ(after.flags & kInputFromEvents, 0u);
}

INSTANTIATE_TEST_SUITE_P(Readings, UserInputReadingTest, ::testing::ValuesIn(kReadings));

// A raw mouse event carries the transitions of any buttons in its flags, a
// down bit and the up bit above it per button; moves and wheel turns are
// stamped once per millisecond, however many events come in it.
struct RawMouseCase {
  const char* name;
  uint16_t flags;
  bool moved;
  uint32_t heldAfter;
  uint32_t buttonEvents;
  uint32_t moveStamps;
};

TEST(UserInputRecordTest, RawMouseEventsNameTheirButtonsAndStampMoves) {
  const RawMouseCase cases[] = {
      {"a move", 0, true, 0, 0, 1},
      {"the wheel", kRawWheel, false, 0, 0, 1},
      {"the horizontal wheel", kRawHorizontalWheel, false, 0, 0, 1},
      {"left down", kRawLeftDown, false, kButtonLeft, 1, 0},
      {"right down while moving", kRawRightDown, true, kButtonRight, 1, 1},
      {"middle down", kRawMiddleDown, false, kButtonMiddle, 1, 0},
      {"first side button down", kRawX1Down, false, kButtonX1, 1, 0},
      {"second side button down", kRawX2Down, false, kButtonX2, 1, 0},
      {"left down and up in one event", kRawLeftDown | kRawLeftUp, false, 0, 2, 0},
      {"left and right down at once", kRawLeftDown | kRawRightDown, false, kButtonLeft | kButtonRight, 2, 0},
  };
  for (const RawMouseCase& c : cases) {
    UserInputRecord record;
    record.OnMouse(c.flags, c.moved, kUntagged, 100);
    const UserInputState state = ReadAt(record, 100);
    EXPECT_EQ(state.buttonsHeld, c.heldAfter) << c.name;
    EXPECT_EQ(state.buttonEvents, c.buttonEvents) << c.name;
    EXPECT_EQ(state.moveStamps, c.moveStamps) << c.name;
    if (c.moveStamps != 0) EXPECT_EQ(state.lastMoveMs, 100u) << c.name;
  }
  UserInputRecord record;
  record.OnMouse(kRawLeftDown, false, kUntagged, 100);
  record.OnMouse(kRawX2Down, false, kUntagged, 101);
  record.OnMouse(kRawLeftUp | kRawX2Up, false, kUntagged, 102);
  EXPECT_EQ(ReadAt(record, 103).buttonsHeld, 0u) << "each up clears its own button";
}

TEST(UserInputRecordTest, ManyMovesInOneMillisecondAreOneStamp) {
  UserInputRecord record;
  for (int i = 0; i < 8; ++i) record.OnMouse(0, true, kUntagged, 100);
  record.OnMouse(0, true, kUntagged, 101);
  const UserInputState state = ReadAt(record, 110);
  EXPECT_EQ(state.moveStamps, 2u);
  EXPECT_EQ(state.lastMoveMs, 101u);
}

// Starting the source counts a key now (the key that started the reader)
// and holds the buttons down at that moment.
TEST(UserInputRecordTest, StartCountsAKeyNowAndTheButtonsDown) {
  UserInputRecord record;
  record.Start(kButtonMiddle, 500);
  const UserInputState state = ReadAt(record, 600);
  EXPECT_EQ(state.lastKeyMs, 500u);
  EXPECT_EQ(state.keyEvents, 1u);
  EXPECT_EQ(state.buttonsHeld, kButtonMiddle);
  EXPECT_EQ(state.buttonEvents, 0u) << "a button already down was not used now";
}

// A button the record holds longer than kStaleHeldMs is checked against its
// state at each read and let go, as released at the read, when it is up; a
// button held for a shorter time is never read, nor one still down.
struct StaleCase {
  const char* name;
  uint32_t readAtMs;
  uint32_t buttonsDown;  // the system's answer
  uint32_t heldAfter;
  int buttonReads;
};

TEST(UserInputRecordTest, AButtonHeldTooLongIsCheckedAgainstItsState) {
  const StaleCase cases[] = {
      {"held shorter than the bound: not read", 100 + kStaleHeldMs - 1, 0, kButtonX1, 0},
      {"at the bound, up: let go", 100 + kStaleHeldMs, 0, 0, 1},
      {"long after, still down: kept", 100 + 10 * kStaleHeldMs, kButtonX1, kButtonX1, 1},
  };
  for (const StaleCase& c : cases) {
    UserInputRecord record;
    record.OnButton(kButtonX1, true, kUntagged, 100);
    Witness witness;
    witness.buttonsDown = c.buttonsDown;
    UserInputState state{};
    record.Read(state, c.readAtMs, witness);
    EXPECT_EQ(state.buttonsHeld, c.heldAfter) << c.name;
    EXPECT_EQ(witness.buttonReads, c.buttonReads) << c.name;
    if (c.heldAfter == 0) {
      EXPECT_EQ(state.buttonEvents, 2u) << c.name << ": the release counts as a use";
      EXPECT_EQ(state.lastButtonMs, c.readAtMs) << c.name << ": quiet counts from the correction";
    }
  }
}

// A button pressed again after a long hold is held from the new press: it
// is not read until the bound has passed again.
TEST(UserInputRecordTest, ANewPressStartsTheBoundAgain) {
  UserInputRecord record;
  record.OnButton(kButtonLeft, true, kUntagged, 0);
  record.OnButton(kButtonLeft, false, kUntagged, 3000);
  record.OnButton(kButtonLeft, true, kUntagged, 3500);
  Witness witness;
  UserInputState state{};
  record.Read(state, 3500 + kStaleHeldMs - 1, witness);
  EXPECT_EQ(witness.buttonReads, 0);
  EXPECT_EQ(state.buttonsHeld, kButtonLeft);
}

// Input the system took later than the last event the source delivered
// (the program's own included) was missed: it counts as a key use at the
// system's time, once, and the reader is told. A source that keeps up, or a
// gap within the margin, is no news.
struct MissedCase {
  const char* name;
  uint32_t lastEventMs;   // the last event delivered (the program's own key)
  uint32_t lastInputMs;   // the system's latest input
  bool missed;
};

TEST(UserInputRecordTest, InputTheSourceMissedCountsAsAUseOnce) {
  const MissedCase cases[] = {
      {"the source keeps up", 1000, 1000, false},
      {"the system's clock a step ahead", 1000, 1000 + kMissedInputMs, false},
      {"input the source never delivered", 1000, 1000 + kMissedInputMs + 1, true},
      {"across the tick count's wrap", 0xFFFFFF00u, 0x00000200u, true},
  };
  for (const MissedCase& c : cases) {
    UserInputRecord record;
    Started(record);
    record.OnKey(kOwnInputTag, c.lastEventMs);
    Witness witness;
    witness.lastInputMs = c.lastInputMs;
    UserInputState state{};
    const uint32_t readAt = c.lastInputMs + 5;
    EXPECT_EQ(record.Read(state, readAt, witness), c.missed) << c.name;
    EXPECT_EQ(state.keyEvents, c.missed ? 2u : 1u) << c.name;
    if (c.missed) EXPECT_EQ(state.lastKeyMs, c.lastInputMs) << c.name;
    EXPECT_FALSE(record.Read(state, readAt + 100, witness)) << c.name << ": the same input counts once";
  }
}

// Without an event source (the buttons' state read instead) the system's
// latest input is not asked: the program's own keys would count as the user's.
TEST(UserInputRecordTest, WithoutEventsTheSystemsLatestInputIsNotUsed) {
  UserInputRecord record;
  Witness witness;
  witness.lastInputMs = 5000;
  UserInputState state{};
  EXPECT_FALSE(record.Read(state, 5010, witness));
  EXPECT_EQ(state.flags & kKeyUseSeen, 0u);
}

}  // namespace
}  // namespace velmora::runtime
