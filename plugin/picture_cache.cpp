#include "plugin/picture_cache.h"

namespace velmora::plugin {
namespace {

// Far beyond any search picture; keeps a stray huge file from being read.
constexpr uint64_t kMaxPictureFileSize = 64ull << 20;
// The helper uses seven pictures; a client naming ever new files must not
// grow the cache without end.
constexpr size_t kMaxEntries = 256;

}  // namespace

std::shared_ptr<const vision::Picture> PictureCache::Get(PictureFiles& files, const std::wstring& fullPath) {
  // The check by path needs no handle: a search made fifty times a second
  // with a kept picture opens no file (under Wine an open and a close are
  // two round trips to the server each).
  if (const std::optional<FileStamp> stamp = files.Stamp(fullPath)) {
    std::lock_guard guard(lock_);
    auto found = entries_.find(fullPath);
    if (found != entries_.end() && found->second.stamp == *stamp) return found->second.picture;
  }
  // New, changed or gone: read it again, outside the lock (other threads'
  // kept pictures need not wait for this file). The stamp is the opened
  // file's, taken before its bytes: a rewrite during the read changes the
  // stamp again, so the next use reads the file once more.
  std::vector<uint8_t> bytes;
  const std::optional<FileStamp> read = files.Read(fullPath, kMaxPictureFileSize, bytes);
  if (!read) {
    std::lock_guard guard(lock_);
    entries_.erase(fullPath);
    return nullptr;
  }
  Entry entry{*read, nullptr};
  // A file that is not a picture we read is kept as "no picture".
  if (auto picture = vision::LoadBmp(bytes)) entry.picture = std::make_shared<vision::Picture>(std::move(*picture));
  std::lock_guard guard(lock_);
  auto found = entries_.find(fullPath);
  // The same file as kept (another thread read it meanwhile, or only the
  // check by path failed): the kept picture stays, so the search memo still
  // knows it.
  if (found != entries_.end() && found->second.stamp == entry.stamp) return found->second.picture;
  if (found == entries_.end() && entries_.size() >= kMaxEntries) entries_.clear();
  entries_.insert_or_assign(fullPath, entry);
  return entry.picture;
}

}  // namespace velmora::plugin
