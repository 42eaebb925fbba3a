#include "plugin/disk_files.h"

#include <windows.h>

#include <algorithm>

#include "win32/handles.h"

namespace velmora::plugin {
namespace {

bool ReadWhole(HANDLE file, uint64_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!ReadFile(file, bytes.data() + done, want, &chunk, nullptr) || chunk == 0) return false;
    done += chunk;
  }
  return true;
}

uint64_t FileSize(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }
uint64_t FileTime(const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

}  // namespace

std::wstring DiskPictureFiles::FullPath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return full;
}

std::optional<FileStamp> DiskPictureFiles::Stamp(const std::wstring& fullPath) {
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;
  return FileStamp{FileSize(attributes.nFileSizeHigh, attributes.nFileSizeLow), FileTime(attributes.ftLastWriteTime)};
}

std::optional<FileStamp> DiskPictureFiles::Read(const std::wstring& fullPath, uint64_t maxSize,
                                                std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Sharing everything: the helper may rewrite or delete the file meanwhile.
  win32::OwnedHandle file = win32::OwnFile(CreateFileW(fullPath.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  const FileStamp stamp{FileSize(info.nFileSizeHigh, info.nFileSizeLow), FileTime(info.ftLastWriteTime)};
  if (stamp.size > maxSize || !ReadWhole(file.get(), stamp.size, bytes)) bytes.clear();
  return stamp;
}

}  // namespace velmora::plugin
