// The runtime's i686 DLL-command call (call_i686.S), assembled for the
// 32-bit host: arguments pushed right to left, the stack pointer compared,
// run-time error 6 for a callee that leaves it elsewhere.
#include <gtest/gtest.h>

#include "runtime/host/call_i686.h"

namespace velmora::runtime {
namespace {

// The digits record argument order: given {1, 2, 3} pushed right to left, a is 1, b is 2 and c is
// 3, so the result is 123, while the reverse order would give 321.
__attribute__((stdcall)) intptr_t StdcallDigits(intptr_t a, intptr_t b, intptr_t c) { return a * 100 + b * 10 + c; }
// The cdecl twin leaves its 12 argument bytes on the stack, which the harness measures as a delta
// of -12.
__attribute__((cdecl)) intptr_t CdeclDigits(intptr_t a, intptr_t b, intptr_t c) { return a * 100 + b * 10 + c; }
__attribute__((stdcall)) intptr_t StdcallNone() { return 77; }

struct Reported {
  int32_t code;
};
// Throws so that an error CallBalanced reports unwinds into the test's catch with its code.
[[noreturn]] void Report(int32_t code) { throw Reported{code}; }

struct CallCase {
  const char* name;
  const void* function;
  int32_t argc;
  intptr_t result;        // when balanced
  int32_t stackDelta;     // what call_i686.S measures
  friend void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }
};

const CallCase kCalls[] = {
    {"stdcall, its own count", reinterpret_cast<const void*>(&StdcallDigits), 3, 123, 0},
    {"stdcall, no arguments", reinterpret_cast<const void*>(&StdcallNone), 0, 77, 0},
    {"cdecl leaves its arguments", reinterpret_cast<const void*>(&CdeclDigits), 3, 123, -12},
    {"stdcall given one too many", reinterpret_cast<const void*>(&StdcallDigits), 4, 123, -4},
};

class CountedCallTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(CountedCallTest, PushesRightToLeftAndMeasuresTheStack) {
  const CallCase& c = GetParam();
  const intptr_t args[] = {1, 2, 3, 4};
  // 99 matches no case, so the check below fails if CallCounted never writes the delta.
  int32_t delta = 99;
  EXPECT_EQ(CallCounted(c.function, c.argc, args, &delta), c.result);
  EXPECT_EQ(delta, c.stackDelta);
  // CallBalanced returns only for a balanced stack and otherwise reports error 6. For example,
  // stdcall given four arguments pops 12 of the 16 bytes and leaves a delta of -4.
  try {
    const intptr_t result = CallBalanced(c.function, c.argc, args, Report);
    EXPECT_EQ(c.stackDelta, 0) << "an unbalanced call came back";
    EXPECT_EQ(result, c.result);
  } catch (const Reported& reported) {
    EXPECT_NE(c.stackDelta, 0) << "a balanced call reported an error";
    EXPECT_EQ(reported.code, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, CountedCallTest, ::testing::ValuesIn(kCalls));

}  // namespace
}  // namespace velmora::runtime
