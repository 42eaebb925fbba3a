/*
 * Checks and converts the settings file's text. ParseSettings splits the bytes into lines and
 * validates every byte. It rejects the whole file on the first broken rule. FormatSettings writes
 * a heading and one name=value line per entry, which IsSettingName and IsSettingValue make
 * parseable again.
 */
#include "runtime/settings/settings_text.h"

namespace velmora::runtime {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHeading = "# Velmora settings: one name=value a line";

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The length of the well-formed UTF-8 sequence at the start of `text` (a
// code point from U+0080 up, no surrogates, shortest form), 0 when there is
// none.
size_t MultiByteLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char lead = byte(0);
  // Leads below C2 could only encode overlong two-byte forms, so two-byte sequences start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Well-formed UTF-8 with no control character (C0, DEL).
bool IsPlainText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    const size_t length = MultiByteLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

bool IsSettingName(std::string_view name) {
  if (name.empty() || name.size() > kMaxSettingNameBytes) return false;
  for (const char c : name) {
    if (!IsNameByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsSettingValue(std::string_view value) { return value.size() <= kMaxSettingValueBytes && IsPlainText(value); }

std::optional<Settings> ParseSettings(std::span<const unsigned char> bytes) {
  if (bytes.size() > kMaxSettingsFileBytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Settings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A line with no LF is the last one. A final LF leaves the text empty, so no empty line
    // follows it.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      // Comment and blank lines are still checked, so a control character or bad UTF-8 anywhere
      // rejects the file.
      if (!IsPlainText(line)) return std::nullopt;
      continue;
    }
    // The first '=' splits the line, so "a=b=c" gives the name a and the value b=c.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    if (!IsSettingName(name) || !IsSettingValue(value)) return std::nullopt;
    // emplace returns false for a name already present, so a duplicate rejects the file. The size
    // check fails on the entry after kMaxSettings.
    if (settings.size() >= kMaxSettings || !settings.emplace(name, value).second) return std::nullopt;
  }
  return settings;
}

std::string FormatSettings(const Settings& settings) {
  std::string text(kHeading);
  text += "\r\n";
  // The map keeps names in sorted byte order, so equal settings always format to equal bytes.
  for (const auto& [name, value] : settings) {
    text += name;
    text += '=';
    text += value;
    text += "\r\n";
  }
  return text;
}

}  // namespace velmora::runtime
