// Pictures loaded from files, keyed by full path. A picture is read again when
// its file's size or last-write time changes (the helper rewrites and deletes
// its picture files while it runs). Safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "vision/find.h"

namespace velmora::plugin {

class PictureCache {
 public:
  // The picture in the file, or null when the file is missing, unreadable or
  // not a 24-bit uncompressed BMP.
  std::shared_ptr<const vision::Picture> Get(const std::wstring& fullPath);

 private:
  struct Entry {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    std::shared_ptr<const vision::Picture> picture;  // null for a file that is no picture
  };

  std::mutex lock_;
  std::unordered_map<std::wstring, Entry> entries_;
};

}  // namespace velmora::plugin
