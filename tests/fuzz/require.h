// The fuzz targets' check: a broken property stops the run where libFuzzer
// records the input that broke it.
#pragma once

namespace velmora::fuzz {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace velmora::fuzz
