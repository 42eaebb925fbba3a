// The picture files port over the Win32 file functions.
#pragma once

#include "plugin/picture_cache.h"

namespace velmora::plugin {

class DiskPictureFiles final : public PictureFiles {
 public:
  std::wstring FullPath(const std::wstring& path) override;
  std::optional<FileStamp> Stamp(const std::wstring& fullPath) override;
  std::optional<FileStamp> Read(const std::wstring& fullPath, uint64_t maxSize, std::vector<uint8_t>& bytes) override;
};

}  // namespace velmora::plugin
