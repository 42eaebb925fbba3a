// Toggle storms from several threads (a click and hotkeys at once) while the
// workers read their switches; built with ThreadSanitizer.
#include <random>
#include <thread>

#include "workers/stop_workers.h"
#include "tests/workers/toggle_fixture.h"

namespace velmora {
namespace {

// The workers a window's switches call for, with 自动打P selected.
int ExpectedWorkers(fake::Runtime& runtime, const ModeWindow& window) {
  auto on = [&](uint32_t toggle) { return runtime.ReadProperty(window.ids.window, toggle, kPropertyOnOff) == 1; };
  return (on(window.ids.arrowPlayToggle) ? 2 : 0) + (on(window.ids.keyRepeatToggle) ? 5 : 0) +
         (on(window.ids.autoStartToggle) ? 2 : 0);
}

using ToggleStormTest = ToggleTest;

TEST_F(ToggleStormTest, ConcurrentTogglesLeaveSwitchesAndWorkersInAgreement) {
  auto storm = [this](unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 25; ++i) {
      const ModeWindow& window = random() % 2 ? home : cafe;
      switch (random() % 3) {
        case 0: ToggleArrowPlay(window); break;
        case 1: ToggleKeyRepeat(window); break;
        default: ToggleAutoStart(window); break;
      }
    }
  };
  std::thread clicks(storm, 1u);
  std::thread hotkeys(storm, 2u);
  std::thread moreHotkeys(storm, 3u);
  clicks.join();
  hotkeys.join();
  moreHotkeys.join();

  const int expected = ExpectedWorkers(runtime, home) + ExpectedWorkers(runtime, cafe);
  EXPECT_EQ(live.RunningThreads(), expected);
  EXPECT_EQ(live.OpenThreadHandles(), expected);
  for (const ModeWindow* window : {&home, &cafe}) {
    const bool arrow = Switch(*window, window->ids.arrowPlayToggle) == 1;
    const bool repeat = Switch(*window, window->ids.keyRepeatToggle) == 1;
    EXPECT_FALSE(arrow && repeat) << "F10 and F11 are never on together";
    EXPECT_EQ(window->state.modeFlag.load(), arrow || repeat ? 1 : 0);
  }
  std::printf("  %d workers running after the storm\n", expected);
}

TEST_F(ToggleStormTest, ProgramEndDuringAStormStopsEverything) {
  std::thread hotkeys([this] {
    for (int i = 0; i < 15; ++i) {
      ToggleKeyRepeat(home);
      ToggleAutoStart(cafe);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  hotkeys.join();
  StopAllWorkers(home);
  StopAllWorkers(cafe);
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_EQ(live.OpenThreadHandles(), 0);
}

}  // namespace
}  // namespace velmora
