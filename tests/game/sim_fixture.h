// The fixture of the game lookup tests: a fake runtime with the simulated
// Windows behind it, checked at the end of every test for leaked heap
// blocks, open handles and misuse of either.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake_runtime.h"
#include "tests/fake/sim_system.h"

namespace velmora {

class SimTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(runtime.LiveBlocks(), 0u) << "heap blocks left";
    EXPECT_EQ(runtime.Faults(), std::vector<std::string>{});
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
    EXPECT_EQ(system.OpenHandles(), 0);
  }

  // The operating-system calls made so far, by name, in order.
  std::vector<std::string> DllCallNames() const {
    std::vector<std::string> names;
    for (const std::string& line : runtime.Log()) {
      if (line.rfind("dll ", 0) == 0) names.push_back(line.substr(4));
    }
    return names;
  }

  fake::Runtime runtime;
  sim::System system{runtime};
};

}  // namespace velmora
