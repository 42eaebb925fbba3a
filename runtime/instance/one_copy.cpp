/*
 * Decides whether this process may run as the session's single copy. ClaimOneCopy gathers the
 * Windows mutex operations into a OneCopySystem, with a local HANDLE as their shared context, and
 * passes it to DecideOneCopy along with whether the take-over argument was given. If the copy may
 * run, any handle left in that context moves into a function-local static, so the mutex stays held
 * until the process ends.
 */
#include "runtime/instance/one_copy.h"

#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "runtime/host/trace.h"
#include "runtime/instance/one_copy_claim.h"
#include "win32/handles.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kMutexName[] = L"Local\\Velmora.OneCopy";

bool StartedToTakeOver() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  bool found = false;
  // The program path in argv[0] is skipped. Each remaining argument must match the take-over
  // argument exactly, including case.
  for (int i = 1; i < count; ++i) found = found || std::wstring_view(arguments[i]) == kTakeOverArgument;
  // The array from CommandLineToArgvW must be released with LocalFree.
  LocalFree(arguments);
  return found;
}

// Held from ClaimOneCopy to the process's end.
win32::OwnedHandle& OneCopyMutex() {
  static win32::OwnedHandle mutex;
  return mutex;
}

CopyMutex OpenMutex(void* context) {
  HANDLE& mutex = *static_cast<HANDLE*>(context);
  // The creator asks for ownership at once. If the mutex already exists, the handle opens it
  // without ownership, and only GetLastError shows this.
  mutex = CreateMutexW(nullptr, TRUE, kMutexName);
  const DWORD error = GetLastError();
  // ERROR_ACCESS_DENIED counts as a refusal, and any other failure counts as failed.
  if (mutex == nullptr) return error == ERROR_ACCESS_DENIED ? CopyMutex::kRefused : CopyMutex::kFailed;
  return error == ERROR_ALREADY_EXISTS ? CopyMutex::kExists : CopyMutex::kCreated;
}

// The holder's end leaves the mutex abandoned, which the wait then takes.
bool WaitForHolder(void* context, uint32_t ms) {
  const DWORD waited = WaitForSingleObject(*static_cast<HANDLE*>(context), ms);
  // An abandoned mutex is owned by the waiter all the same, so both results mean the holder has
  // gone.
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void CloseMutex(void* context) {
  HANDLE& mutex = *static_cast<HANDLE*>(context);
  CloseHandle(mutex);
  // Clearing the handle keeps ClaimOneCopy from storing a handle that has already been closed.
  mutex = nullptr;
}

}  // namespace

bool ClaimOneCopy() {
  HANDLE mutex = nullptr;
  const OneCopySystem system{&mutex, OpenMutex, WaitForHolder, CloseMutex, Trace};
  const bool runs = DecideOneCopy(system, StartedToTakeOver());
  // The handle is kept only when the copy runs and a mutex is still open.
  if (runs && mutex != nullptr) OneCopyMutex().reset(mutex);  // owned until the process ends
  return runs;
}

}  // namespace velmora::runtime
