// Simulated picture files behind the plug-in's files port: files by path
// with their bytes and last-write time, a current folder for relative paths,
// and counts of the calls. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/picture_cache.h"

namespace velmora::plugin::testing {

class SimFiles final : public PictureFiles {
 public:
  void Write(const std::wstring& path, std::vector<uint8_t> bytes, uint64_t lastWrite);
  void Remove(const std::wstring& path);
  // Relative paths are taken from here ("C:\work" at first).
  void SetCurrentFolder(std::wstring folder);
  int FullPathCalls() const;

  std::wstring FullPath(const std::wstring& path) override;
  std::optional<FileStamp> Stamp(const std::wstring& fullPath) override;
  std::optional<FileStamp> Read(const std::wstring& fullPath, uint64_t maxSize, std::vector<uint8_t>& bytes) override;

 private:
  struct File {
    std::vector<uint8_t> bytes;
    uint64_t lastWrite = 0;
  };

  mutable std::mutex lock_;
  std::map<std::wstring, File> files_;
  std::wstring current_ = L"C:\\work";
  int fullPathCalls_ = 0;
};

}  // namespace velmora::plugin::testing
