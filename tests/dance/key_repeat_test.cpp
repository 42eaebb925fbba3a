// The key-repeat worker's loop: presses while its window's F11 toggle is on.
#include <vector>

#include "dance/key_repeat.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

class KeyRepeatTest : public SimTest {
 protected:
  void SetSwitch(const ModeWindow& window, int32_t on) {
    runtime.WriteProperty(window.ids.window, window.ids.keyRepeatToggle, kPropertyOnOff, on);
  }
  ModeWindow home = WindowOf(Mode::Home);
  ModeWindow cafe = WindowOf(Mode::Cafe);
};

TEST_F(KeyRepeatTest, PressesEvery100MsWhileOn) {
  SetSwitch(home, 1);
  // Off after the third key-down has gone out.
  int downs = 0;
  system.afterKey = [&](const sim::KeyEvent& key) {
    if (key.down() && ++downs == 3) SetSwitch(home, 0);
  };
  KeyRepeatLoop(home, 0x26);
  std::vector<std::pair<bool, int64_t>> events;
  for (const sim::KeyEvent& key : system.Keys()) {
    EXPECT_TRUE(key.extended());
    EXPECT_EQ(key.vk, 0x26);
    events.push_back({key.down(), key.sentAtTicks / 10000});
  }
  // The third press is cut short by the switch but its key still comes up.
  EXPECT_EQ(events, (std::vector<std::pair<bool, int64_t>>{
                        {true, 0}, {false, 50}, {true, 100}, {false, 150}, {true, 200}, {false, 200}}));
  EXPECT_FALSE(system.KeyDown(0x26));
}

TEST_F(KeyRepeatTest, StopsWithinOnePressOnceTheSwitchReadsOff) {
  SetSwitch(cafe, 1);
  system.At(230, [&] { SetSwitch(cafe, 0); });
  KeyRepeatLoop(cafe, 0x20);
  const std::vector<sim::KeyEvent> keys = system.Keys();
  ASSERT_FALSE(keys.empty());
  EXPECT_FALSE(keys.back().down());
  EXPECT_LE(keys.back().sentAtTicks / 10000, 235);
  EXPECT_LE(system.NowMs(), 235);
  for (const sim::KeyEvent& key : keys) EXPECT_FALSE(key.extended());
  EXPECT_FALSE(system.KeyDown(0x20));
}

TEST_F(KeyRepeatTest, ReadsOnlyItsOwnWindowsToggle) {
  SetSwitch(home, 1);
  KeyRepeatLoop(cafe, 0x25);
  EXPECT_TRUE(system.Keys().empty());
  SetSwitch(home, 2);  // anything but 1 is off
  KeyRepeatLoop(home, 0x25);
  EXPECT_TRUE(system.Keys().empty());
}

}  // namespace
}  // namespace velmora
