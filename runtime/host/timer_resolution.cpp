#include "runtime/host/timer_resolution.h"

#include <windows.h>

#include "runtime/host/dll_search.h"

namespace velmora::runtime {
namespace {

constexpr UINT kResolutionMs = 1;
constexpr UINT kNoError = 0;  // TIMERR_NOERROR

using TimePeriodFunction = UINT(WINAPI*)(UINT);
using TimeFunction = DWORD(WINAPI*)();
using SetProcessInformationFunction = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);

template <typename Function>
Function WinmmFunction(const char* name) {
  const HMODULE winmm = LoadSystemLibrary(L"winmm.dll");
  if (winmm == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(winmm, name)));
}

// Windows 11 lets a process whose windows are all hidden or covered (the
// helper's, while the game is in front) fall back to the 15.6 ms tick
// whatever resolution it asked for, unless it opts out. Windows 7 has no
// SetProcessInformation, and systems before Windows 11 may refuse the
// request: they never throttle the timer that way, so a refusal is harmless.
void KeepTimerResolutionWhenHidden() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set = reinterpret_cast<SetProcessInformationFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessInformation")));
  if (set == nullptr) return;
  PROCESS_POWER_THROTTLING_STATE state{};
  state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
  state.ControlMask = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
  state.StateMask = 0;  // not throttled: the resolution asked for holds
  set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state);
}

}  // namespace

bool RaiseTimerResolution() {
  KeepTimerResolutionWhenHidden();
  const TimePeriodFunction begin = WinmmFunction<TimePeriodFunction>("timeBeginPeriod");
  return begin != nullptr && begin(kResolutionMs) == kNoError;
}

void RestoreTimerResolution() {
  if (const TimePeriodFunction end = WinmmFunction<TimePeriodFunction>("timeEndPeriod")) end(kResolutionMs);
}

uint32_t MillisecondTicks() {
  // Looked up once; the module stays loaded for the process's life.
  static const TimeFunction time = WinmmFunction<TimeFunction>("timeGetTime");
  return time != nullptr ? time() : GetTickCount();
}

}  // namespace velmora::runtime
