#include "runtime/picture_folder/picture_folder.h"

#include <windows.h>

#include <array>

#include "runtime/text_and_folders/file_in_folder.h"
#include "runtime/text_and_folders/gbk_text.h"
#include "runtime/host/files.h"
#include "runtime/picture_folder/picture_folder_choice.h"
#include "runtime/host/trace.h"
#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

// The folder the helper has always written its pictures to: the temporary
// folder of the Administrator account on the Windows XP it was made for.
// Used first when it exists, so pictures land where they always did; on
// every other system the user's temporary folder follows. The rule as a
// whole is in docs/architecture.md ("The picture folder").
constexpr wchar_t kFixedPictureFolder[] = L"C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";

// A system call that fills a buffer and reports the length it needs.
template <class Fill>
std::wstring FilledText(Fill fill) {
  std::wstring text(MAX_PATH + 1, L'\0');
  DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
  if (length >= text.size()) {
    text.resize(length);
    length = fill(text.data(), static_cast<DWORD>(text.size()));
  }
  text.resize(length < text.size() ? length : 0);
  return text;
}

std::wstring TempFolder() {
  return FilledText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::wstring SystemTempFolder() {
  const std::wstring windows =
      FilledText([](wchar_t* buffer, DWORD size) { return static_cast<DWORD>(GetWindowsDirectoryW(buffer, size)); });
  return windows.empty() ? windows : FileIn(windows, L"Temp");
}

std::wstring ShortForm(const std::wstring& path) {
  return FilledText([&path](wchar_t* buffer, DWORD size) { return GetShortPathNameW(path.c_str(), buffer, size); });
}

PictureFolderChoice ChooseNow() {
  const std::array<std::wstring, 3> bases{IsFolder(kFixedPictureFolder) ? kFixedPictureFolder : L"", TempFolder(),
                                          SystemTempFolder()};
  const FolderOperations system{MakeFolder, Utf16ToGbkLossless, ShortForm};
  return ChoosePictureFolder(bases, system);
}

// Chosen once per program.
KeptPictureFolder& Kept() {
  static KeptPictureFolder kept;
  return kept;
}

// Shown on the user-interface thread, outside the choice's lock: a message
// box runs a message loop, and no other thread may wait for it to close.
void TellNoPictureFolder() {
  const std::wstring folder = Kept().Get(ChooseNow).choice.firstTried;
  const std::wstring text = L"无法使用图片文件夹：\n" + folder +
                            L"\n\n方向键和自动准备/开始将找不到图片，不会按键。";
  MessageBoxW(nullptr, text.c_str(), L"Velmora", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace

std::string PictureFolder() {
  KeptPictureFolder::Kept kept = Kept().Get(ChooseNow);
  // Made again when something removed it since (a cleaner of temporary
  // files): every batch of pictures asks for the folder before writing. Its
  // GBK path converts back without loss; it was chosen so.
  if (!kept.chosenNow && !kept.choice.folderGbk.empty() && !MakeFolder(GbkToUtf16(kept.choice.folderGbk))) {
    TraceWide(L"picture folder: cannot be made again: " + GbkToUtf16(kept.choice.folderGbk));
  }
  if (kept.chosenNow && kept.choice.folderGbk.empty()) {
    // The first choice comes from the first mode window's start-up on the
    // user-interface thread, before any toggle exists; from elsewhere the
    // message is handed to that thread.
    if (OnUiThread()) {
      TellNoPictureFolder();
    } else {
      PostToUiThread(&TellNoPictureFolder);
    }
  }
  return std::move(kept.choice.folderGbk);
}

}  // namespace velmora::runtime
