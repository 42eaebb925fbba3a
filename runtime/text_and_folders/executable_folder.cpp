/*
 * Finds the folder of the running executable from its full module path. It grows the buffer until
 * the path fits.
 */
#include "runtime/text_and_folders/executable_folder.h"

#include <windows.h>

namespace velmora::runtime {

std::wstring ExecutableFolder() {
  constexpr size_t kLongestPath = 32768;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut. The room doubles from MAX_PATH
    // until it passes kLongestPath, and then the function gives up.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= kLongestPath) return {};
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace velmora::runtime
