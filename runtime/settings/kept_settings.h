// The user's settings as the program keeps them: read from the settings
// file at the first use, changed one at a time, the whole file written again
// by Save (the saver's thread, runtime/settings/settings_saver.h, calls it once the
// changes pause). The file operations come in as functions, so the rules can
// be tested without a file system.
//
// Portable: no Win32 here.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settings/settings_text.h"

namespace velmora::runtime {

struct SettingsFileOperations {
  // The whole file, or nothing when it is missing, cannot be read or holds
  // more than `limit` bytes.
  std::function<std::optional<std::vector<unsigned char>>(size_t limit)> read;
  // Replaces the file with `bytes` so that a crash at any moment leaves
  // either the old file or the new one whole (a temporary file renamed over
  // it); true when the new one is in place.
  std::function<bool(std::string_view bytes)> replace;
};

// Why the file's settings were not taken: the defaults apply.
enum class SettingsLoad { kRead, kMissingOrUnreadable, kMalformed };

class KeptSettings {
 public:
  explicit KeptSettings(SettingsFileOperations file) : file_(std::move(file)) {}

  // The kept value of `name` (UTF-8); nothing when the file had none or was
  // not used. Safe from any thread.
  std::optional<std::string> Get(std::string_view name);
  // Keeps `value` for `name`; the file is written by the next Save. False
  // when the name or value is not valid or no more names fit (nothing
  // changes). Never touches the file beyond its first reading. Safe from any
  // thread.
  bool Set(std::string_view name, std::string_view value);
  // Writes the file when it lags behind the kept values; true when it then
  // holds every value kept when the save began (nothing to write counts).
  // Saves from several threads take turns, and a save never writes older
  // values over newer ones. Safe from any thread.
  bool Save();
  // Whether a value has been kept that the file does not hold yet.
  bool Unsaved();

  // How the file was found at the first use (reads it then when not yet).
  SettingsLoad Loaded();

 private:
  void LoadOnce();  // with lock_ held

  SettingsFileOperations file_;
  std::mutex lock_;    // the values below
  std::mutex saving_;  // one write of the file at a time
  bool loaded_ = false;
  uint64_t version_ = 0;       // counts the changes of settings_
  uint64_t savedVersion_ = 0;  // the version the file holds
  SettingsLoad load_ = SettingsLoad::kMissingOrUnreadable;
  Settings settings_;
};

}  // namespace velmora::runtime
