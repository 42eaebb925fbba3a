/*
 * Finds a folder for the application's pictures. PictureFolder hands ChoosePictureFolder three
 * bases in order: the fixed folder (offered only when it already exists), the user's temporary
 * folder and the Windows folder's Temp. With them go the operations to create a folder, convert a
 * path to GBK without loss and shorten it. When no base yields a folder, the user is warned
 * through a flag in the shared state, so repeated failures show one box, and an empty text is
 * returned.
 */
#include "runtime/core_folders.h"

#include <windows.h>

#include <array>

#include "runtime/common/gbk_text.h"
#include "runtime/picture_folder_choice.h"
#include "runtime/runtime_state.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kFixedPictureFolder[] = L"C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Another thread may make the folder at the same moment: a failed creation
// still counts when the folder is there afterwards.
bool MakeFolder(const std::wstring& folder) {
  return IsFolder(folder) || CreateDirectoryW(folder.c_str(), nullptr) || IsFolder(folder);
}

// A system call that fills a buffer and reports the length it needs.
template <class Fill>
std::wstring FilledText(Fill fill) {
  // MAX_PATH + 1 characters hold most paths in a single call.
  std::wstring text(MAX_PATH + 1, L'\0');
  DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
  // When the buffer is short these calls return the size needed including the terminator, e.g. 300
  // for a 299-character path; the second call then fits and returns 299.
  if (length >= text.size()) {
    text.resize(length);
    length = fill(text.data(), static_cast<DWORD>(text.size()));
  }
  // A failure returns 0, and a path that grew between the two calls still does not fit; both give
  // an empty text.
  text.resize(length < text.size() ? length : 0);
  return text;
}

std::wstring TempFolder() {
  return FilledText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::wstring SystemTempFolder() {
  const std::wstring windows =
      FilledText([](wchar_t* buffer, DWORD size) { return static_cast<DWORD>(GetWindowsDirectoryW(buffer, size)); });
  // An empty Windows folder stays empty, so a bare \Temp is never offered.
  return windows.empty() ? windows : windows + L"\\Temp";
}

std::wstring ShortForm(const std::wstring& path) {
  return FilledText([&path](wchar_t* buffer, DWORD size) { return GetShortPathNameW(path.c_str(), buffer, size); });
}

void TellNoPictureFolder(const std::wstring& folder) {
  // exchange hands back the old flag, so only the first caller to find it clear shows the box.
  if (State().pictureFolderReported.exchange(true)) return;
  const std::wstring text = L"无法使用图片文件夹：\n" + folder +
                            L"\n\n方向键和自动准备/开始将找不到图片，不会按键。";
  MessageBoxW(nullptr, text.c_str(), L"Velmora", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace

std::string PictureFolder() {
  // The fixed folder is offered only when it already exists; otherwise its slot is an empty text.
  const std::array<std::wstring, 3> bases{IsFolder(kFixedPictureFolder) ? kFixedPictureFolder : L"", TempFolder(),
                                          SystemTempFolder()};
  const FolderOperations system{MakeFolder, Utf16ToGbkLossless, ShortForm};
  PictureFolderChoice choice = ChoosePictureFolder(bases, system);
  // firstTried is the folder the warning names.
  if (choice.folderGbk.empty()) TellNoPictureFolder(choice.firstTried);
  return std::move(choice.folderGbk);
}

}  // namespace velmora::runtime
