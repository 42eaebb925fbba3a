/*
 * Reads the system folder, retrying once with the size the first call reports.
 */
#include "runtime/text_and_folders/system_folder.h"

#include <windows.h>

namespace velmora::runtime {

std::wstring SystemFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {  // too small: the length needed, NUL included
    folder.resize(length);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  // Zero, or a second result that still does not fit, gives an empty folder.
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  if (folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace velmora::runtime
