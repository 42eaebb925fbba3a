#include "runtime/instance/one_copy.h"

#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "runtime/host/trace.h"
#include "win32/handles.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kMutexName[] = L"Local\\Velmora.OneCopy";

bool StartedToTakeOver() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  bool found = false;
  for (int i = 1; i < count; ++i) found = found || std::wstring_view(arguments[i]) == kTakeOverArgument;
  LocalFree(arguments);
  return found;
}

// Held from ClaimOneCopy to the process's end.
win32::OwnedHandle& OneCopyMutex() {
  static win32::OwnedHandle mutex;
  return mutex;
}

}  // namespace

bool ClaimOneCopy() {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    // An elevated copy's mutex refuses a copy that is not: it runs. Any
    // other failure leaves nothing to go by: this copy runs.
    Trace(error == ERROR_ACCESS_DENIED ? "one copy: an elevated copy runs" : "one copy: no mutex");
    return error != ERROR_ACCESS_DENIED;
  }
  if (error != ERROR_ALREADY_EXISTS) {
    OneCopyMutex().reset(mutex);  // owned until the process ends
    return true;
  }
  if (StartedToTakeOver()) {
    // The copy before this one ends as soon as this one runs; its end
    // leaves the mutex abandoned, which this wait then takes.
    const DWORD waited = WaitForSingleObject(mutex, kTakeOverWaitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      Trace("one copy: taken over");
      OneCopyMutex().reset(mutex);
      return true;
    }
  }
  Trace("one copy: another copy runs");
  CloseHandle(mutex);
  return false;
}

}  // namespace velmora::runtime
