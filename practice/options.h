// The practice game's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "practice/stage_layout.h"

namespace practice {

struct Options {
  std::string scenarioPath;  // empty: the built-in scenario
  double seconds = 0;        // 0: run until the scenario is over
  std::string logPath;       // empty: no log file
  uint32_t seed = 1;
  std::optional<Point> at;   // the window's outer top-left on the screen
};

struct OptionsResult {
  Options options;
  std::string error;  // empty when the command line was understood
  bool help = false;
};

OptionsResult ParseOptions(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: GameApp.exe [--scenario FILE] [--seconds N] [--log FILE] [--seed N] [--at X,Y]\n";

}  // namespace practice
