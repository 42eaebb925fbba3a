// The fixture of the dance loop tests: the simulated Windows with the game's
// window at (100, 100), a fake automation object on the simulated clock and
// fresh global state. Loops run on the test thread; their waits move the
// virtual clock, and actions scheduled with At() turn switches off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/mode_window.h"
#include "tests/app/program_test.h"
#include "tests/fake/fake_automation.h"
#include "tests/fake/sim_system.h"

namespace velmora {

class DanceTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    system.AddProcess({.id = 40, .name = "GameApp.exe"});
    game = system.AddWindow({.processId = 40, .className = "Stage", .rect = {100, 100, 900, 700}});
  }
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
    EXPECT_EQ(system.OpenHandles(), 0);
  }

  void SetSwitch(const ModeWindow& window, uint32_t toggle, bool on) {
    runtime.WriteProperty(window.ids.window, toggle, kPropertyOnOff, on ? 1 : 0);
  }
  void SwitchOffAt(int64_t ms, const ModeWindow& window, uint32_t toggle) {
    system.At(ms, [this, window, toggle] { SetSwitch(window, toggle, false); });
  }
  void MoveGame(int32_t left, int32_t top) {
    const intptr_t args[] = {game, 0, left, top, 0, 0, 0x1 | 0x4};  // SWP_NOSIZE | SWP_NOZORDER
    runtime.CallDll(kDllSetWindowPos, args);
  }

  sim::System system{runtime};
  fake::Automation automation{runtime, [this] { return system.NowMs(); }};
  int32_t game = 0;
};

}  // namespace velmora
