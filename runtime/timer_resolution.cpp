#include "runtime/timer_resolution.h"

#include <windows.h>

#include "runtime/dll_search.h"

namespace velmora::runtime {
namespace {

constexpr UINT kResolutionMs = 1;
constexpr UINT kNoError = 0;  // TIMERR_NOERROR

using TimePeriodFunction = UINT(WINAPI*)(UINT);

TimePeriodFunction WinmmFunction(const char* name) {
  const HMODULE winmm = LoadSystemLibrary(L"winmm.dll");
  if (winmm == nullptr) return nullptr;
  return reinterpret_cast<TimePeriodFunction>(reinterpret_cast<void*>(GetProcAddress(winmm, name)));
}

}  // namespace

bool RaiseTimerResolution() {
  const TimePeriodFunction begin = WinmmFunction("timeBeginPeriod");
  return begin != nullptr && begin(kResolutionMs) == kNoError;
}

void RestoreTimerResolution() {
  if (const TimePeriodFunction end = WinmmFunction("timeEndPeriod")) end(kResolutionMs);
}

}  // namespace velmora::runtime
