#include "runtime/host/dll_search.h"

#include <string>

#include "runtime/text_and_folders/file_in_folder.h"
#include "runtime/text_and_folders/system_folder.h"

namespace velmora::runtime {
namespace {

constexpr DWORD kSearchSystem32 = 0x00000800;       // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSearchApplicationDir = 0x00000200;  // LOAD_LIBRARY_SEARCH_APPLICATION_DIR

}  // namespace

void RestrictDllSearch() {
  // Windows 7 has SetDefaultDllDirectories only with its update KB2533623:
  // looked up, not imported, so the runtime still loads without it.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr && setDefault(kSearchSystem32 | kSearchApplicationDir)) return;
  // Without it, at least the current folder leaves the search order.
  SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  return LoadLibraryW(FileIn(folder, name).c_str());
}

}  // namespace velmora::runtime
