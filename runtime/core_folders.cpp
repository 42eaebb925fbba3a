#include "runtime/core_folders.h"

#include <windows.h>

#include "runtime/common/executable_folder.h"
#include "runtime/common/gbk_text.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kFixedPictureFolder[] = L"C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";
constexpr wchar_t kPrivateFolderName[] = L"Velmora";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring TempFolder() {
  std::wstring path(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  if (length > path.size()) {
    path.resize(length);
    length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  }
  path.resize(length <= path.size() ? length : 0);
  return path;
}

}  // namespace

std::string ProgramFolder() {
  const std::wstring folder = ExecutableFolder();
  return folder.empty() ? std::string() : Utf16ToGbk(folder + L"\\");
}

std::string PictureFolder() {
  const std::wstring base = IsFolder(kFixedPictureFolder) ? std::wstring(kFixedPictureFolder) : TempFolder();
  const std::wstring folder = WithBackslash(base) + kPrivateFolderName;
  if (!IsFolder(folder)) CreateDirectoryW(folder.c_str(), nullptr);
  return Utf16ToGbk(folder);
}

}  // namespace velmora::runtime
