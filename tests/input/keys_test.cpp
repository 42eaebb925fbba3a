// Key presses through SendInput, checked event by event in the simulated
// Windows' key log on its virtual clock.
#include <optional>
#include <string>
#include <vector>

#include "input/keys.h"
#include "platform/key_codes.h"
#include "contract/user_input_state.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

using vk::kDown;
using vk::kF5;
using vk::kLeft;
using vk::kReturn;
using vk::kRight;
using vk::kSpace;
using vk::kUp;

// One expected key event: its flags and when it was sent, in ms from the start of the call.
struct Expected {
  uint32_t flags;
  int64_t atMs;  // after the call started
};

// One SendKey call and what it must produce: events holds one entry per key event, and takesMs is
// the virtual time the whole call spends.
struct SendKeyCase {
  const char* what;
  int32_t vk;
  KeyStroke stroke;
  int32_t delayMs;
  OptionalTruth extended;
  std::vector<Expected> events;
  int64_t takesMs;
};

class SendKeyCases : public SimTest, public ::testing::WithParamInterface<SendKeyCase> {};

TEST_P(SendKeyCases, SendsEachEventUnstampedAndPaused) {
  const SendKeyCase& c = GetParam();
  // A fixed start time lets each event's time be checked as an offset from the call.
  system.SetNowMs(123456);
  SendKey(c.vk, c.stroke, c.delayMs, c.extended);
  EXPECT_EQ(system.NowMs() - 123456, c.takesMs);
  const std::vector<sim::KeyEvent> keys = system.Keys();
  ASSERT_EQ(keys.size(), c.events.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].type, win32_types::kInputKeyboard);
    EXPECT_EQ(keys[i].vk, c.vk);
    EXPECT_EQ(keys[i].scan, sim::UsScanCode(c.vk));
    EXPECT_EQ(keys[i].flags, c.events[i].flags);
    // Send times count 10,000 ticks per ms, so 123456 ms reads back as 1234560000 ticks before the
    // division.
    EXPECT_EQ(keys[i].sentAtTicks / 10000 - 123456, c.events[i].atMs);
    EXPECT_EQ(keys[i].time, 0u) << "stamped by the system";
    EXPECT_EQ(keys[i].extraInfo, kOwnInputTag) << "the input record leaves the program's own keys out";
  }
  // One event per SendInput call, with the record size of this architecture.
  for (const auto& call : runtime.DllCalls(kDllSendInput)) {
    // call[0] is the event count and call[2] is the record size passed with it.
    EXPECT_EQ(call[0], 1);
    EXPECT_EQ(call[2], static_cast<intptr_t>(sizeof(win32_types::Input)));
  }
  // The character lookup only when the extended flag is derived, before the scan code.
  std::vector<intptr_t> mapTypes;
  for (const auto& call : runtime.DllCalls(kDllMapVirtualKeyA)) mapTypes.push_back(call[1]);
  // Type 2 asks MapVirtualKeyA for the character and type 0 for the scan code. When the extended
  // flag is given, the character lookup is skipped.
  const std::vector<intptr_t> expectedTypes = c.extended.given ? std::vector<intptr_t>{0} : std::vector<intptr_t>{2, 0};
  EXPECT_EQ(mapTypes, expectedTypes);
}

// The second field marks the flag as given, so these cases take it as stated instead of deriving
// it.
constexpr OptionalTruth kYes{true, true}, kNo{false, true};
constexpr KeyStroke kWhole = KeyStroke::kPress, kDownEvent = KeyStroke::kDownOnly, kUpEvent = KeyStroke::kUpOnly;

// Flags use the SendInput bits 1 (extended) and 2 (key up). A whole press pauses after each event,
// 50 ms by default: Return sends down at 0 and up at 50 and takes 100, while a delay of 20 gives
// 0, 20 and 40. A single down or up sends one event with no pause, and a negative delay gives no
// pauses at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendKeyCases,
    ::testing::Values(SendKeyCase{"Return", kReturn, kWhole, 0, kDerived, {{0, 0}, {2, 50}}, 100},
                      SendKeyCase{"F5", kF5, kWhole, 0, kDerived, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"Up", kUp, kWhole, 0, kDerived, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"Down", kDown, kWhole, 0, kDerived, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"Left", kLeft, kWhole, 0, kDerived, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"Right", kRight, kWhole, 0, kDerived, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"Space", kSpace, kWhole, 0, kDerived, {{0, 0}, {2, 50}}, 100},
                      SendKeyCase{"OwnDelay", kSpace, kWhole, 20, kDerived, {{0, 0}, {2, 20}}, 40},
                      SendKeyCase{"PausesOf3Ms", kSpace, kWhole, 3, kDerived, {{0, 0}, {2, 3}}, 6},
                      SendKeyCase{"PausesOf4Ms", kReturn, kWhole, 4, kDerived, {{0, 0}, {2, 4}}, 8},
                      SendKeyCase{"DownOnly", kUp, kDownEvent, 0, kDerived, {{1, 0}}, 0},
                      SendKeyCase{"UpOnly", kUp, kUpEvent, 0, kDerived, {{3, 0}}, 0},
                      SendKeyCase{"DownOnlyNotExtended", kSpace, kDownEvent, 0, kDerived, {{0, 0}}, 0},
                      SendKeyCase{"UpOnlyNotExtended", kReturn, kUpEvent, 0, kDerived, {{2, 0}}, 0},
                      SendKeyCase{"NegativeDelayNoPauses", kF5, kWhole, -7, kDerived, {{1, 0}, {3, 0}}, 0},
                      SendKeyCase{"ExplicitExtended", kReturn, kWhole, 0, kYes, {{1, 0}, {3, 50}}, 100},
                      SendKeyCase{"ExplicitNotExtended", kUp, kWhole, 0, kNo, {{0, 0}, {2, 50}}, 100},
                      SendKeyCase{"ExplicitExtendedDownOnly", kSpace, kDownEvent, 0, kYes, {{1, 0}}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// A negative delay must skip the pause entirely, without even creating the waitable timer.
TEST_F(SimTest, NegativeDelayCreatesNoTimer) {
  SendKey(kUp, KeyStroke::kPress, -1);
  EXPECT_TRUE(runtime.DllCalls(kDllCreateWaitableTimerA).empty());
}

// A key counts as extended exactly when it has no character: F5 and the arrows map to 0, and
// letters map to lower case. For 0xDE the answer has its top bit set, which MapVirtualKey uses to
// mark a dead key; the value is passed through, and the key still counts as making a character.
TEST_F(SimTest, KeyCharacterAndExtendedFlag) {
  struct Case {
    int32_t vk;
    int32_t character;
    bool extended;
  };
  for (const Case& c : {Case{kReturn, 13, false}, Case{kSpace, 32, false}, Case{'A', 'a', false},
                        Case{'Z', 'z', false}, Case{'7', '7', false}, Case{kF5, 0, true}, Case{kUp, 0, true},
                        Case{kLeft, 0, true}, Case{0xDE, static_cast<int32_t>(0x80000027), false}}) {
    EXPECT_EQ(KeyCharacter(c.vk), c.character) << c.vk;
    EXPECT_EQ(MakesNoCharacter(c.vk), c.extended) << c.vk;
  }
}

// A key that the layout gives no scan code is still sent, with scan 0 and its own virtual key.
TEST_F(SimTest, KeyWithoutScanCodeIsSentWithScanZero) {
  SendKey(0xFF, KeyStroke::kDownOnly);
  ASSERT_EQ(system.Keys().size(), 1u);
  EXPECT_EQ(system.Keys()[0].scan, 0);
  EXPECT_EQ(system.Keys()[0].vk, 0xFF);
}

}  // namespace
}  // namespace velmora
