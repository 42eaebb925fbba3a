// The fixture of the toggle tests: real worker threads on a real-time fake
// system, a fake file store and automation object, fresh global state with
// "自动打P" selected in both windows (as they open). Every test ends with the
// program's own end: StopWorkersAndReleaseGlobals must leave no worker, no open handle
// and no picture behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32_types.h"
#include "state/globals.h"
#include "state/mode_window.h"
#include "status/status_line.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_automation.h"
#include "tests/fake/fake_files.h"
#include "tests/fake/live_system.h"
#include "workers/toggles.h"

namespace velmora {

class ToggleTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SelectAutoBeat(home, true);
    SelectAutoBeat(cafe, true);
    automation.findCostMs = 2;  // a search takes a moment
  }
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(live.RunningThreads(), 0) << "StopWorkersAndReleaseGlobals stops every worker first";
    EXPECT_EQ(live.OpenThreadHandles(), 0);
    EXPECT_EQ(files.Names(), std::vector<std::string>{});
    EXPECT_TRUE(runtime.DllCalls(kDllTerminateThread).empty());
    EXPECT_EQ(live.Faults(), std::vector<std::string>{});
    EXPECT_EQ(files.Faults(), std::vector<std::string>{});
  }

  void SelectAutoBeat(const ModeWindow& window, bool automatic) {
    runtime.WriteProperty(window.ids.window, window.ids.autoBeatRadio, kPropertySelected, automatic ? 1 : 0);
    runtime.WriteProperty(window.ids.window, window.ids.manualBeatRadio, kPropertySelected, automatic ? 0 : 1);
  }
  int Switch(const ModeWindow& window, uint32_t toggle) const {
    return static_cast<int>(runtime.ReadProperty(window.ids.window, toggle, kPropertyOnOff));
  }
  // The window's F10, F11 and F3 switches, in that order.
  void ExpectSwitches(const ModeWindow& window, const std::array<int, 3>& after) const {
    EXPECT_EQ(Switch(window, window.ids.arrowPlayToggle), after[0]);
    EXPECT_EQ(Switch(window, window.ids.keyRepeatToggle), after[1]);
    EXPECT_EQ(Switch(window, window.ids.autoStartToggle), after[2]);
  }
  std::string Path(int number) const { return files.folder + "\\" + std::to_string(number) + ".bmp"; }
  std::vector<std::string> Paths(std::vector<int> numbers) const {
    std::vector<std::string> paths;
    for (int number : numbers) paths.push_back(Path(number));
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // Waits (really, up to 3 s) until the click and hotkey action started last
  // has run: the actions run in the order started, so every one before it
  // has too.
  bool AllActionsRun() {
    intptr_t last = globals.lastActionThread.load();
    return last == 0 || rt::Dll(kDllMsgWaitForMultipleObjects, 1, &last, 0, 3000, 0) == win32_types::kWaitObject0;
  }
  // Polls `condition` (really) until it holds or `ms` pass.
  template <class F>
  bool WaitUntil(F condition, int ms = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  fake::LiveSystem live{runtime};
  fake::Files files{runtime};
  fake::Automation automation{runtime, [this] { return live.NowMs(); }};
  const ModeWindow home = WindowOf(Mode::Home);
  const ModeWindow cafe = WindowOf(Mode::Cafe);
};

}  // namespace velmora
