/*
 * Raises and restores the 1 ms timer resolution and reads a millisecond tick count. Each function
 * looks up its winmm.dll export at run time and does nothing, or falls back, when the export
 * cannot be found.
 */
#include "runtime/timer_resolution.h"

#include <windows.h>

#include "runtime/dll_search.h"

namespace velmora::runtime {
namespace {

constexpr UINT kResolutionMs = 1;
constexpr UINT kNoError = 0;  // TIMERR_NOERROR

using TimePeriodFunction = UINT(WINAPI*)(UINT);
using TimeFunction = DWORD(WINAPI*)();

template <typename Function>
Function WinmmFunction(const char* name) {
  const HMODULE winmm = LoadSystemLibrary(L"winmm.dll");
  if (winmm == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(winmm, name)));
}

}  // namespace

bool RaiseTimerResolution() {
  const TimePeriodFunction begin = WinmmFunction<TimePeriodFunction>("timeBeginPeriod");
  // Fails when winmm or the export is missing, or when timeBeginPeriod reports an error.
  return begin != nullptr && begin(kResolutionMs) == kNoError;
}

void RestoreTimerResolution() {
  if (const TimePeriodFunction end = WinmmFunction<TimePeriodFunction>("timeEndPeriod")) end(kResolutionMs);
}

uint32_t MillisecondTicks() {
  // Looked up once; the module stays loaded for the process's life.
  static const TimeFunction time = WinmmFunction<TimeFunction>("timeGetTime");
  // Without timeGetTime, GetTickCount still gives a wrapping millisecond count.
  return time != nullptr ? time() : GetTickCount();
}

}  // namespace velmora::runtime
