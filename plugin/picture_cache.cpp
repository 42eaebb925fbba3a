#include "plugin/picture_cache.h"

#include <windows.h>

#include <vector>

#include "win32/handles.h"

namespace velmora::plugin {
namespace {

// Far beyond any search picture; keeps a stray huge file from being read.
constexpr uint64_t kMaxPictureFileSize = 64ull << 20;
// The helper uses seven pictures; a client naming ever new files must not
// grow the cache without end.
constexpr size_t kMaxEntries = 256;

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

std::shared_ptr<const vision::Picture> PictureCache::Get(const std::wstring& fullPath) {
  // The check by path needs no handle: a search made fifty times a second
  // with a kept picture opens no file (under Wine an open and a close are
  // two round trips to the server each).
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &attributes)) {
    std::lock_guard guard(lock_);
    auto found = entries_.find(fullPath);
    if (found != entries_.end() && found->second.size == FileSize(attributes.nFileSizeHigh, attributes.nFileSizeLow) &&
        found->second.lastWrite == FileTime(attributes.ftLastWriteTime)) {
      return found->second.picture;
    }
  }
  // Sharing everything: the helper may rewrite or delete the file meanwhile.
  win32::OwnedHandle file = win32::OwnFile(CreateFileW(fullPath.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::lock_guard guard(lock_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info)) {
    entries_.erase(fullPath);
    return nullptr;
  }
  const uint64_t size = FileSize(info.nFileSizeHigh, info.nFileSizeLow);
  const uint64_t lastWrite = FileTime(info.ftLastWriteTime);

  auto found = entries_.find(fullPath);
  if (found != entries_.end() && found->second.size == size &&
      found->second.lastWrite == lastWrite) {
    return found->second.picture;
  }

  Entry entry{size, lastWrite, nullptr};
  std::vector<uint8_t> bytes;
  if (size <= kMaxPictureFileSize && ReadWhole(file.get(), size, bytes)) {
    // A file that is not a picture we read is cached as "no picture".
    if (auto picture = vision::LoadBmp(bytes)) entry.picture = std::make_shared<vision::Picture>(std::move(*picture));
  }
  if (found == entries_.end() && entries_.size() >= kMaxEntries) entries_.clear();
  entries_[fullPath] = entry;
  return entry.picture;
}

}  // namespace velmora::plugin
