#include "runtime/run_as_administrator.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "runtime/common/executable_folder.h"
#include "runtime/trace.h"
#include "win32/handles.h"

namespace velmora::runtime {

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
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool started = ShellExecuteExW(&info) != 0;
  const win32::OwnedHandle process(info.hProcess);
  TraceWide(started ? L"run as administrator: started " + program
                    : L"run as administrator: not started (error " + std::to_wstring(GetLastError()) + L")");
  return started;
}

}  // namespace velmora::runtime
