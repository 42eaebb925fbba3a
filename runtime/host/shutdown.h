// Every way the program ends goes through EndProgram, which runs the
// application's end-of-program routine exactly once.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// Runs the end routine (once, on the calling thread), restores the timer
// resolution and ends the process with `exitCode`. A second thread arriving
// here waits for the first to end the process.
[[noreturn]] void EndProgram(uint32_t exitCode);

// Shows "Run-time error <code>: ..." and ends the program with `code`.
[[noreturn]] void ReportRuntimeError(int32_t code);
[[noreturn]] void ReportOutOfMemory();

// The loader's failure report: the image is unusable. Nothing of the image
// has run, so there is no end routine; the process ends with -1.
[[noreturn]] void ReportBadImage();

// Run-time error numbers.
enum RuntimeError : int32_t {
  kErrorUnknownCommand = 2,
  kErrorBadArgument = 3,
  kErrorOutOfMemory = 4,
  kErrorUnbalancedStack = 6,
};

}  // namespace velmora::runtime
