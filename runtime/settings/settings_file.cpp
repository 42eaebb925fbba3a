/*
 * Keeps the program's settings in one file under the user's application-data folder, offered to
 * callers in GBK while the file holds UTF-8. A single SettingsState pairs the KeptSettings, which
 * reads and replaces the file through ReadFile and ReplaceFile, with the SettingsSaver that writes
 * it on its own thread. ReadSetting and WriteSetting refuse any text that would not convert back
 * unchanged. WriteSetting wakes the saver after each kept change.
 */
#include "runtime/settings/settings_file.h"

#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <atomic>
#include <mutex>
#include <span>
#include <vector>

#include "runtime/text_and_folders/file_in_folder.h"
#include "runtime/text_and_folders/gbk_text.h"
#include "runtime/host/files.h"
#include "runtime/settings/settings_saver.h"
#include "runtime/host/trace.h"
#include "win32/handles.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kFileName[] = L"settings.txt";
constexpr wchar_t kTemporaryName[] = L"settings.txt.new";

// %APPDATA%\Velmora; empty when the system names no application-data folder.
std::wstring SettingsFolder() {
  wchar_t appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData))) {
    return {};
  }
  return FileIn(appData, L"Velmora");
}

// Fails on a missing file, a file larger than `limit`, or a short read. The share flags let other
// openers read, write or delete the file meanwhile.
std::optional<std::vector<unsigned char>> ReadFile(size_t limit) {
  const std::wstring folder = SettingsFolder();
  if (folder.empty()) return std::nullopt;
  const std::wstring path = FileIn(folder, kFileName);
  const win32::OwnedHandle file = win32::OwnFile(CreateFileW(path.c_str(), GENERIC_READ,
                                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit) {
    return std::nullopt;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr) ||
        read == 0) {
      return std::nullopt;
    }
    done += read;
  }
  return bytes;
}

bool ReplaceFile(std::string_view text) {
  const std::wstring folder = SettingsFolder();
  if (!MakeFolder(folder)) return false;
  const std::wstring path = FileIn(folder, kFileName), temporary = FileIn(folder, kTemporaryName);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // The text goes to a temporary file first, which is then renamed over the old one, so a failed
  // write leaves the old file whole. The temporary file is removed on any failure.
  if (WriteWholeFile(temporary, std::span(bytes, text.size()), true) &&
      MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileW(temporary.c_str());
  return false;
}

std::string Utf8Of(std::wstring_view text) {
  // Each UTF-16 unit gives at most three UTF-8 bytes, so four per unit is room enough. The INT_MAX
  // / 4 limit keeps that size within the int the call takes. A failed conversion gives an empty
  // string.
  if (text.empty() || text.size() > INT_MAX / 4) return {};
  std::string utf8(text.size() * 4, '\0');
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return utf8;
}

std::wstring Utf16OfUtf8(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  // UTF-8 never needs more UTF-16 units than it has bytes. MB_ERR_INVALID_CHARS makes malformed
  // input fail with an empty result.
  std::wstring text(utf8.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// The application's GBK text in UTF-8; nothing when it does not read back
// as the same GBK.
std::optional<std::string> Utf8OfGbk(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  const std::wstring text = GbkToUtf16(gbk);
  const std::optional<std::string> back = Utf16ToGbkLossless(text);
  // An empty `text` from non-empty input means the GBK did not convert. The comparison rejects
  // input whose bytes would come back different.
  if (text.empty() || !back || *back != gbk) return std::nullopt;
  return Utf8Of(text);
}

void TraceLoad(KeptSettings& kept) {
  switch (kept.Loaded()) {
    case SettingsLoad::kRead: Trace("settings: read"); break;
    case SettingsLoad::kMissingOrUnreadable: Trace("settings: no file, or not readable or too large: defaults"); break;
    case SettingsLoad::kMalformed: Trace("settings: malformed file: defaults until the next change replaces it"); break;
  }
}

// The program's settings: the values, the thread that saves them and what
// the trace has said of them.
struct SettingsState {
  // Declared before `saver`, which holds a reference to it, so it is constructed first.
  KeptSettings settings{SettingsFile()};  // the user's settings file, read at the first use
  SettingsSaver saver{settings};          // writes it on a thread of its own
  // What SettingsKeepFailing last traced.
  std::atomic<bool> failingTraced{false};
  std::once_flag loadTraced;
};

SettingsState& ProgramSettings() {
  static SettingsState state;
  return state;
}

KeptSettings& Kept() {
  SettingsState& state = ProgramSettings();
  // Whichever thread first asks for the settings traces how they loaded, once.
  std::call_once(state.loadTraced, [&] { TraceLoad(state.settings); });
  return state.settings;
}

}  // namespace

SettingsFileOperations SettingsFile() { return {ReadFile, ReplaceFile}; }

std::optional<std::string> ReadSetting(const char* nameGbk) {
  const std::optional<std::string> value = Kept().Get(nameGbk);
  if (!value) return std::nullopt;
  // An empty value skips conversion because the converters also return empty on failure.
  if (value->empty()) return std::string();
  const std::wstring text = Utf16OfUtf8(*value);
  return text.empty() ? std::nullopt : Utf16ToGbkLossless(text);
}

bool WriteSetting(const char* nameGbk, const char* valueGbk) {
  const std::optional<std::string> value = Utf8OfGbk(valueGbk);
  // The saver is told only after Set succeeds. A value with no exact UTF-8 form, or one that Set
  // refuses, is traced by name and dropped.
  if (value && Kept().Set(nameGbk, *value)) {
    ProgramSettings().saver.Changed();
    return true;
  }
  Trace((std::string("settings: not kept: ") + nameGbk).c_str());
  return false;
}

bool SettingsKeepFailing() {
  SettingsState& state = ProgramSettings();
  const bool failing = state.saver.KeepsFailing();
  // exchange returns the previous state, so lines are written only on a change: failing, failing,
  // saved gives one "keep failing" line and one "saved again" line.
  if (failing != state.failingTraced.exchange(failing)) Trace(failing ? "settings: saves keep failing" : "settings: saved again");
  return failing;
}

bool SaveSettingsNow(int64_t waitMs) {
  const bool saved = ProgramSettings().saver.Flush(waitMs);
  if (!saved) Trace("settings: not saved at the end");
  return saved;
}

}  // namespace velmora::runtime
