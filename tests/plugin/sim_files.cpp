/*
 * Keeps the simulated files in a map under one lock, and every method takes that lock, so test
 * code and plug-in threads may call them at the same time. FullPath counts its calls and makes a
 * path full. Stamp and Read then look up that full path exactly as written, case included.
 */
#include "tests/plugin/sim_files.h"

namespace velmora::plugin::testing {

void SimFiles::Write(const std::wstring& path, std::vector<uint8_t> bytes, uint64_t lastWrite) {
  std::lock_guard guard(lock_);
  files_[path] = {std::move(bytes), lastWrite};
}

void SimFiles::Remove(const std::wstring& path) {
  std::lock_guard guard(lock_);
  files_.erase(path);
}

void SimFiles::SetCurrentFolder(std::wstring folder) {
  std::lock_guard guard(lock_);
  current_ = std::move(folder);
}

int SimFiles::FullPathCalls() const {
  std::lock_guard guard(lock_);
  return fullPathCalls_;
}

std::wstring SimFiles::FullPath(const std::wstring& path) {
  std::lock_guard guard(lock_);
  ++fullPathCalls_;
  // Only the two forms the tests use: "X:\..." as it is, others relative.
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return path;
  // A relative "a.bmp" in the first folder gives "C:\work\a.bmp"; neither ".." nor case is
  // resolved.
  return current_ + L"\\" + path;
}

std::optional<FileStamp> SimFiles::Stamp(const std::wstring& fullPath) {
  std::lock_guard guard(lock_);
  const auto found = files_.find(fullPath);
  if (found == files_.end()) return std::nullopt;
  return FileStamp{found->second.bytes.size(), found->second.lastWrite};
}

std::optional<FileStamp> SimFiles::Read(const std::wstring& fullPath, uint64_t maxSize, std::vector<uint8_t>& bytes) {
  std::lock_guard guard(lock_);
  bytes.clear();
  const auto found = files_.find(fullPath);
  if (found == files_.end()) return std::nullopt;
  // A file larger than maxSize leaves `bytes` empty but still returns its stamp. For example, a
  // 12-byte file read with maxSize 10 gives no bytes and a size of 12.
  if (found->second.bytes.size() <= maxSize) bytes = found->second.bytes;
  return FileStamp{found->second.bytes.size(), found->second.lastWrite};
}

}  // namespace velmora::plugin::testing
