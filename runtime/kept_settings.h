// The user's settings as the program keeps them: read from the settings
// file at the first use, changed one at a time, the whole file written again
// after each change. The file operations come in as functions, so the rules
// can be tested without a file system.
//
// Portable: no Win32 here.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settings_text.h"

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
  // Keeps `value` for `name` and writes the file again unless the value is
  // already kept. False when the name or value is not valid (nothing
  // changes) or the file could not be written (the value is kept all the
  // same, and the next call writes the file even when its value is kept
  // already). Safe from any thread.
  bool Set(std::string_view name, std::string_view value);

  // How the file was found at the first use (reads it then when not yet).
  SettingsLoad Loaded();

 private:
  void LoadOnce();  // with lock_ held

  SettingsFileOperations file_;
  std::mutex lock_;
  bool loaded_ = false;
  bool unsaved_ = false;  // the last write failed: the file lags behind settings_
  SettingsLoad load_ = SettingsLoad::kMissingOrUnreadable;
  Settings settings_;
};

}  // namespace velmora::runtime
