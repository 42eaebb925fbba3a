// The base of the tests of the application's code: the fake runtime and the
// global state as the program starts with it (zeroed, then InitGlobals), and
// at the end the program's own release (StopWorkersAndReleaseGlobals), which must give every
// heap block back and leave no fault.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "app/lifetime.h"
#include "state/globals.h"
#include "tests/fake/fake_runtime.h"

namespace velmora::test {

// The zeroed state the program starts with.
inline void ResetGlobals() { new (&globals) Globals{}; }

// A game rectangle as left, top, right and bottom.
inline std::array<int32_t, 4> RectOf(const GameRect& rect) {
  const Point leftTop = LoadLeftTop(rect);
  return {leftTop.x, leftTop.y, rect.right.load(), rect.bottom.load()};
}

// StopWorkersAndReleaseGlobals, then what it must leave behind.
inline void EndProgramCleanly(const fake::Runtime& runtime) {
  StopWorkersAndReleaseGlobals();
  EXPECT_EQ(runtime.LiveBlocks(), 0u) << "heap blocks left";
  EXPECT_EQ(runtime.Faults(), std::vector<std::string>{});
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    InitGlobals();
  }
  void TearDown() override { EndProgramCleanly(runtime); }

  mutable fake::Runtime runtime;  // mutable: helpers that only look read properties through it
};

}  // namespace velmora::test
