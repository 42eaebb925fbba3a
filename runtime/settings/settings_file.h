// The user's settings file, %APPDATA%\Velmora\settings.txt, behind the core
// commands that read and write one setting. The application's names and
// values are GBK; the file holds UTF-8 (runtime/settings/settings_text.h).
#pragma once

#include <optional>
#include <string>

#include "runtime/settings/kept_settings.h"

namespace velmora::runtime {

// The file operations of the program's KeptSettings: read with a limit,
// replaced through a temporary file beside it that is renamed over it.
SettingsFileOperations SettingsFile();

// The kept value of `nameGbk` in GBK; nothing when none is kept or the value
// has no GBK form. The first call reads the file and traces what was found.
std::optional<std::string> ReadSetting(const char* nameGbk);
// Keeps the value; the file is written on the saver's thread once the
// changes pause. False (and a trace line) when the name or value cannot be
// kept.
bool WriteSetting(const char* nameGbk, const char* valueGbk);
// Whether saving the file has failed again and again and still fails.
bool SettingsKeepFailing();
// Program end: saves what is unsaved, waiting at most `waitMs`; true when
// the file holds every value.
bool SaveSettingsNow(int64_t waitMs);

}  // namespace velmora::runtime
