// libFuzzer target: the settings file, which anything may have written. An
// accepted file gives valid names and values only, and what the program
// would write for them reads back the same; the kept settings over such a
// file answer and save without fault.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/settings/kept_settings.h"
#include "runtime/settings/settings_text.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::runtime;
  using velmora::fuzz::Require;
  const std::vector<unsigned char> bytes(data, data + size);
  const std::optional<Settings> settings = ParseSettings(bytes);
  if (settings) {
    Require(settings->size() <= kMaxSettings);
    for (const auto& [name, value] : *settings) Require(IsSettingName(name) && IsSettingValue(value));
    const std::string written = FormatSettings(*settings);
    Require(written.size() <= kMaxSettingsFileBytes);
    Require(ParseSettings(std::vector<unsigned char>(written.begin(), written.end())) == settings);
  }

  std::string saved;
  KeptSettings kept({[&](size_t limit) -> std::optional<std::vector<unsigned char>> {
                       if (bytes.size() > limit) return std::nullopt;
                       return bytes;
                     },
                     [&](std::string_view text) {
                       saved = text;
                       return true;
                     }});
  const bool hasDelay = settings && settings->count("home.delay");
  Require(kept.Get("home.delay").has_value() == hasDelay);
  // A new name finds no room in a file already holding the most names kept.
  const bool full = settings && settings->size() >= kMaxSettings && !hasDelay;
  Require(kept.Set("home.delay", "12") != full);
  if (full) return 0;
  const std::optional<Settings> reread = ParseSettings(std::vector<unsigned char>(saved.begin(), saved.end()));
  Require(reread && reread->at("home.delay") == "12");
  return 0;
}
