#include "runtime/instance/run_as_administrator.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "runtime/text_and_folders/executable_folder.h"
#include "runtime/instance/one_copy.h"
#include "runtime/host/trace.h"
#include "win32/handles.h"

namespace velmora::runtime {

// Runs on a thread of the application's, never the user-interface thread:
// the call returns only once the user has answered the system's prompt.
bool RunAsAdministrator() {
  std::wstring program(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (length == 0 || length >= program.size()) return false;
  program.resize(length);
  const std::wstring folder = ExecutableFolder();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = program.c_str();
  info.lpParameters = kTakeOverArgument;  // the new copy waits for this one to end
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The shell may hand the verb to extensions that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const bool started = ShellExecuteExW(&info) != 0;
  const DWORD error = started ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  const win32::OwnedHandle process(info.hProcess);
  TraceWide(started ? L"run as administrator: started " + program
                    : L"run as administrator: not started (error " + std::to_wstring(error) + L")");
  return started;
}

}  // namespace velmora::runtime
