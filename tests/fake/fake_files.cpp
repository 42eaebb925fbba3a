/*
 * Backs the picture-folder, write-file and delete-file core commands with an in-memory map from
 * paths to bytes. The map is shared under one mutex with the test's setters and readers. Every
 * write and delete is logged as an operation, and a write of a malformed block is also logged as a
 * fault. The folder flag links the commands: RemoveFolder clears it and drops the folder's files,
 * writes under the folder then fail, and the next picture-folder command sets it again when
 * folderMakable allows.
 */
#include "tests/fake/fake_files.h"

#include <cstring>

namespace velmora::fake {

Files::Files(Runtime& runtime, std::string folderName) : folder(std::move(folderName)) {
  // The handler captures the runtime by reference, so the runtime must outlive this object.
  runtime.SetCore(kCorePictureFolder, [this, &runtime](std::span<const Arg>) -> int64_t {
    std::string name;
    {
      std::lock_guard lock(mutex_);
      name = folder;
      // Asking for the folder recreates it, but only when a folder name is set and making it is
      // allowed.
      if (!name.empty() && folderMakable) folderExists_ = true;
    }
    auto* text = static_cast<char*>(runtime.Allocate(name.size() + 1));
    std::memcpy(text, name.c_str(), name.size() + 1);
    return reinterpret_cast<intptr_t>(text);
  });
  runtime.SetCore(kCoreWriteFile, [this](std::span<const Arg> a) -> int64_t {
    std::lock_guard lock(mutex_);
    const std::string path = TextOf(a[0]);
    operations_.push_back("write " + path);
    const auto* block = static_cast<const uint8_t*>(PointerOf(a[1]));
    uint32_t header[2] = {};
    if (block) std::memcpy(header, block, sizeof header);
    // A byte block must start with two 32-bit words, the value 1 and then the byte count, with the
    // data at offset 8. A header of {1, 3} stores the three bytes that follow it.
    if (!block || header[0] != 1) {
      faults_.push_back("write of something that is not a byte block: " + path);
      return 0;
    }
    // Only paths that start with the folder and a backslash count as inside it, so a sibling
    // folder such as Velmora2 does not.
    const bool inFolder = !folder.empty() && path.rfind(folder + "\\", 0) == 0;
    // A refused write returns 0 but stays logged as an operation.
    if (!writable || (inFolder && !folderExists_)) return 0;
    files_[path] = std::vector<uint8_t>(block + 8, block + 8 + header[1]);
    return 1;
  });
  runtime.SetCore(kCoreDeleteFile, [this](std::span<const Arg> a) -> int64_t {
    std::lock_guard lock(mutex_);
    const std::string path = TextOf(a[0]);
    operations_.push_back("delete " + path);
    return files_.erase(path) ? 1 : 0;
  });
}

void Files::Put(const std::string& path, std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
}

void Files::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

void Files::RemoveFolder() {
  std::lock_guard lock(mutex_);
  // Uses the same prefix test as writes, so only files under the folder are dropped.
  std::erase_if(files_, [this](const auto& file) { return file.first.rfind(folder + "\\", 0) == 0; });
  folderExists_ = false;
}

bool Files::FolderExists() const {
  std::lock_guard lock(mutex_);
  return folderExists_;
}

std::map<std::string, std::vector<uint8_t>> Files::Contents() const {
  std::lock_guard lock(mutex_);
  return files_;
}

std::vector<std::string> Files::Names() const {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : Contents()) names.push_back(path);
  return names;
}

std::vector<std::string> Files::Operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

std::vector<std::string> Files::Faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

}  // namespace velmora::fake
