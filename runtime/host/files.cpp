/*
 * File writes, folder checks and process starts, each reporting success as a bool. The GBK forms
 * convert with GbkToUtf16 and hand over to the UTF-16 forms; an empty path or command line fails
 * without any system call.
 */
#include "runtime/host/files.h"

#include <windows.h>

#include <string>

#include "runtime/text_and_folders/gbk_text.h"
#include "win32/handles.h"

namespace velmora::runtime {

bool WriteWholeFile(const std::wstring& path, std::span<const uint8_t> bytes, bool flush) {
  if (path.empty()) return false;
  win32::OwnedHandle file = win32::OwnFile(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so the bytes go out in pieces of at most 0x40000000 bytes: a
    // span of 3 GiB takes three calls.
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A call that writes zero bytes counts as failure, so the loop cannot spin without progress.
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  // Without `flush` the result only says the writes succeeded.
  return !flush || FlushFileBuffers(file.get());
}

bool WriteWholeFile(const char* pathGbk, std::span<const uint8_t> bytes) {
  return WriteWholeFile(GbkToUtf16(pathGbk), bytes, false);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolder(const std::wstring& folder) {
  // A failed CreateDirectoryW is followed by a second IsFolder check, so a folder made by someone
  // else in between still counts.
  return !folder.empty() && (IsFolder(folder) || CreateDirectoryW(folder.c_str(), nullptr) || IsFolder(folder));
}

bool DeleteFileAt(const char* pathGbk) {
  const std::wstring path = GbkToUtf16(pathGbk);
  return !path.empty() && DeleteFileW(path.c_str()) != 0;
}

namespace {

bool StartProcess(const wchar_t* program, std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets our copy.
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // The new process's handles are closed on return; nothing waits for it.
  win32::OwnedHandle processHandle(process.hProcess);
  win32::OwnedHandle threadHandle(process.hThread);
  return true;
}

}  // namespace

bool StartCommandLine(const char* commandLineGbk) {
  std::wstring commandLine = GbkToUtf16(commandLineGbk);
  return !commandLine.empty() && StartProcess(nullptr, commandLine);
}

bool StartProgram(const std::wstring& program, std::wstring commandLine) {
  return !program.empty() && StartProcess(program.c_str(), commandLine);
}

}  // namespace velmora::runtime
