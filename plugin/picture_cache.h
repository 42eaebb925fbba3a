// Pictures loaded from files, keyed by full path. A kept picture's file is
// checked by path on every use and read again when its size or last-write
// time changed (the helper rewrites and deletes its picture files while it
// runs). Portable: files come through a PictureFiles port. Safe to use from
// several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vision/find.h"

namespace velmora::plugin {

struct FileStamp {
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  bool operator==(const FileStamp&) const = default;
};

// The file system as the picture search uses it.
class PictureFiles {
 public:
  // The full form of a path (current folder and drive applied, "." and ".."
  // resolved); the path itself when it has none.
  virtual std::wstring FullPath(const std::wstring& path) = 0;
  // The file's stamp, found by path without opening it; nothing when there
  // is no such file.
  virtual std::optional<FileStamp> Stamp(const std::wstring& fullPath) = 0;
  // Opens the file and reads it whole into `bytes` when it has at most
  // `maxSize` bytes (else, or when the read fails, `bytes` is left empty).
  // The stamp of the opened file; nothing when it cannot be opened.
  virtual std::optional<FileStamp> Read(const std::wstring& fullPath, uint64_t maxSize,
                                        std::vector<uint8_t>& bytes) = 0;

 protected:
  ~PictureFiles() = default;
};

class PictureCache {
 public:
  // The picture in the file, or null when the file is missing, unreadable or
  // not a 24-bit uncompressed BMP. A picture read again is a new object, so
  // equal pointers are equal pictures.
  std::shared_ptr<const vision::Picture> Get(PictureFiles& files, const std::wstring& fullPath);

 private:
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const vision::Picture> picture;  // null for a file that is no picture
  };

  std::mutex lock_;
  std::unordered_map<std::wstring, Entry> entries_;
};

}  // namespace velmora::plugin
