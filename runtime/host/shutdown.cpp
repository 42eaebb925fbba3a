/*
 * Ends the process in one agreed way. EndProgram lets only the first thread to arrive run the
 * ending steps, in this order: the application's end routine, the services' end, the timer restore
 * and the trace. A later thread sleeps until that thread calls ExitProcess. ReportRuntimeError
 * puts the error number in a message box and in the exit code. ReportBadImage skips all of this
 * because no end routine can exist yet.
 */
#include "runtime/host/shutdown.h"

#include <windows.h>

#include <string>

#include "runtime/host/runtime_state.h"
#include "runtime/host/services.h"
#include "runtime/host/timer_resolution.h"
#include "runtime/host/trace.h"

namespace velmora::runtime {
namespace {

const wchar_t* ErrorText(int32_t code) {
  switch (code) {
    case kErrorUnknownCommand: return L"the program asked for a command the runtime does not have.";
    case kErrorBadArgument: return L"a command received an argument it cannot use.";
    case kErrorOutOfMemory: return L"out of memory.";
    case kErrorUnbalancedStack: return L"a Windows function call left the stack unbalanced.";
    // Any number not listed above still gets a message, so every code can be reported.
    default: return L"the program stopped.";
  }
}

}  // namespace

void EndProgram(uint32_t exitCode) {
  RuntimeState& state = State();
  const DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  // The compare-exchange from 0 picks a single winner. When it fails, `expected` holds the id of
  // the thread that already won.
  if (!state.endingThread.compare_exchange_strong(expected, self)) {
    // The end routine itself asked to end: end now. Any other thread waits
    // while the ending thread finishes and ends the process.
    if (expected == self) ExitProcess(exitCode);
    // This thread never returns; the winner's ExitProcess ends it together with the process.
    for (;;) Sleep(INFINITE);
  }
  TraceTimed("end program");
  // A zero value means service 3 never registered a routine.
  if (const uintptr_t routine = state.endRoutine.load()) {
    Trace("end routine");
    reinterpret_cast<void (*)()>(routine)();
  }
  EndServices();
  // timeEndPeriod is called only when the raise succeeded, so the two calls stay paired.
  if (state.timerResolutionRaised) RestoreTimerResolution();
  TraceTimed("end steps done");
  Trace(("exit " + std::to_string(exitCode)).c_str());
  ExitProcess(exitCode);
}

void ReportRuntimeError(int32_t code) {
  // For code 4 this reads "Run-time error 4: out of memory."
  const std::wstring text = L"Run-time error " + std::to_wstring(code) + L": " + ErrorText(code);
  MessageBoxW(nullptr, text.c_str(), L"Velmora", MB_ICONERROR);
  EndProgram(static_cast<uint32_t>(code));
}

void ReportOutOfMemory() { ReportRuntimeError(kErrorOutOfMemory); }

void ReportBadImage() {
  MessageBoxA(nullptr, "Not found the kernel library or the kernel library is invalid!", "Error", MB_ICONERROR);
  // The cast of -1 gives exit code 0xFFFFFFFF.
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace velmora::runtime
