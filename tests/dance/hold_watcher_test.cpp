// The hold watcher on the test thread: probes of the scripted red values,
// the flag as each probe finds it, and the virtual clock.
#include <vector>

#include "dance/hold_watcher.h"
#include "game/watched_places.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

// One row per pixel read: the virtual time and the flag as it stood before the watcher acted on
// that read's red.
struct Probe {
  int64_t atMs;
  int32_t flagBefore;
};

class HoldWatcherTest : public DanceTest {
 protected:
  void SetUp() override {
    DanceTest::SetUp();
    // With the game's corner at (100, 100), every probe must read corner plus kHoldPoint, as the
    // callback checks.
    StoreRect(*home.state.gameRect, 100, 100, 900, 700);
    SetSwitch(home, home.ids.autoStartToggle, true);
  }
  // The n-th probe sees reds[n]; after the last the switch goes off.
  void Script(std::vector<int32_t> reds) {
    script = std::move(reds);
    runtime.SetDll(kDllGetPixel, [this](std::span<const intptr_t> a) -> intptr_t {
      EXPECT_EQ(a[1], 100 + place::kHoldPoint.x);
      EXPECT_EQ(a[2], 100 + place::kHoldPoint.y);
      // The flag is read before the red is returned, so flagBefore shows what the previous probe
      // left.
      probes.push_back({system.NowMs(), home.state.autoStartHold.load()});
      const int32_t red = script[probes.size() - 1];
      // The switch goes off on the last scripted red, so the loop ends after exactly script.size()
      // probes.
      if (probes.size() == script.size()) SetSwitch(home, home.ids.autoStartToggle, false);
      // The red lands in the low byte, as in a Windows COLORREF; green and blue stay 255.
      return 0x00FFFF00 | red;
    });
  }

  ModeWindow home = WindowOf(Mode::Home);
  std::vector<int32_t> script;
  std::vector<Probe> probes;
};

TEST_F(HoldWatcherTest, RedZeroHoldsForASecondAnyOtherRedClearsAtOnceAndProbesAgain8MsLater) {
  Script({0, 0, 1, 255, 0, 7});
  HoldWatcher(home);
  std::vector<int64_t> times;
  std::vector<int32_t> flags;
  for (const Probe& probe : probes) {
    times.push_back(probe.atMs);
    flags.push_back(probe.flagBefore);
  }
  // Trace: reds 0,0 hold 1000 ms each (0→1000→2000); red 1 clears, 8 ms to 2008; 255 clears, 8 ms
  // to 2016; red 0 sets, 1000 ms to 3016.
  EXPECT_EQ(times, (std::vector<int64_t>{0, 1000, 2000, 2008, 2016, 3016})) << "8 ms between probes that see no hold";
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(home.state.autoStartHold.load(), 0) << "the last probe saw red 7";
}

TEST_F(HoldWatcherTest, SwitchedOffDuringTheHoldPauseTheFlagStays) {
  Script({0, 0, 0, 0});
  // The probes at 0 and 1000 see red 0; the pause that would end at 2000 is cut off at 1500, so no
  // third probe is made.
  SwitchOffAt(1500, home, home.ids.autoStartToggle);
  HoldWatcher(home);
  EXPECT_EQ(probes.size(), 2u);
  EXPECT_EQ(home.state.autoStartHold.load(), 1);
  std::printf("  left %lld ms after the switch went off\n", static_cast<long long>(system.NowMs() - 1500));
}

TEST_F(HoldWatcherTest, AnUnreadablePixelClearsTheFlag) {
  home.state.autoStartHold = 1;
  runtime.SetDll(kDllGetPixel, [this](std::span<const intptr_t>) -> intptr_t {
    SetSwitch(home, home.ids.autoStartToggle, false);
    // GetPixel's failure value counts as a non-zero red and clears the flag set above.
    return 0xFFFFFFFF;
  });
  HoldWatcher(home);
  EXPECT_EQ(home.state.autoStartHold.load(), 0);
}

TEST_F(HoldWatcherTest, EachWindowWritesOnlyItsOwnFlag) {
  const ModeWindow cafe = WindowOf(Mode::Cafe);
  StoreRect(*cafe.state.gameRect, 100, 100, 900, 700);
  SetSwitch(home, home.ids.autoStartToggle, false);
  SetSwitch(cafe, cafe.ids.autoStartToggle, true);
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t>) -> intptr_t { return 0; });
  // Only the café loop runs; the home flag, never set, must still read 0.
  SwitchOffAt(10, cafe, cafe.ids.autoStartToggle);
  HoldWatcher(cafe);
  EXPECT_EQ(cafe.state.autoStartHold.load(), 1);
  EXPECT_EQ(home.state.autoStartHold.load(), 0);
}

}  // namespace
}  // namespace velmora
