// A fake file store behind the core commands that write and delete files
// and name the private picture folder. Paths are kept as the application
// wrote them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fake/fake_runtime.h"

namespace velmora::fake {

class Files {
 public:
  explicit Files(Runtime& runtime, std::string folder = "C:\\Users\\player\\AppData\\Local\\Temp\\Velmora");

  // The folder the picture-folder command names; "" stands for a runtime
  // that could give none.
  std::string folder;
  // False: every write fails (a disk that refuses them).
  bool writable = true;
  // The picture-folder command makes the folder when it is missing, as the
  // runtime does, unless this is false (no rights to make it any more).
  bool folderMakable = true;

  void Put(const std::string& path, std::vector<uint8_t> bytes);  // a file already there
  void Remove(const std::string& path);                            // as another program deleting it
  // As a cleaner of temporary files removing the folder with what it holds:
  // writes into it fail until the picture-folder command makes it again.
  void RemoveFolder();
  bool FolderExists() const;
  std::map<std::string, std::vector<uint8_t>> Contents() const;
  std::vector<std::string> Names() const;                       // the paths present, sorted
  std::vector<std::string> Operations() const;                  // "write <path>", "delete <path>"
  std::vector<std::string> Faults() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> files_;
  bool folderExists_ = true;
  std::vector<std::string> operations_;
  std::vector<std::string> faults_;
};

}  // namespace velmora::fake
