// The settings file's text: one `name=value` a line, UTF-8, as small as the
// few settings it keeps. Read from a file anything may have written, so
// every byte is checked; a file that breaks any rule is not used at all (the
// caller then keeps the defaults), never half-read.
//
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::runtime {

// Name to value, both UTF-8.
using Settings = std::map<std::string, std::string, std::less<>>;

inline constexpr size_t kMaxSettingsFileBytes = 4096;
inline constexpr size_t kMaxSettingNameBytes = 32;
inline constexpr size_t kMaxSettingValueBytes = 64;
inline constexpr size_t kMaxSettings = 32;

// A name: 1 to kMaxSettingNameBytes of a-z, 0-9, '.', '_' and '-'.
bool IsSettingName(std::string_view name);
// A value: at most kMaxSettingValueBytes of well-formed UTF-8 without control
// characters.
bool IsSettingValue(std::string_view value);

// The settings of a file's bytes, or nothing when the file breaks a rule:
// larger than kMaxSettingsFileBytes, not UTF-8 (a byte-order mark at the
// start is allowed), a control character other than the line ends (LF or
// CR LF), a line that is neither empty, a `#` comment nor `name=value` with
// a valid name and value, a name given twice, more than kMaxSettings names.
std::optional<Settings> ParseSettings(std::span<const unsigned char> bytes);

// The file's bytes for `settings`, which ParseSettings reads back as they
// are (every name and value valid, at most kMaxSettings of them): a comment
// line, then the names in order, CR LF after each line.
std::string FormatSettings(const Settings& settings);

}  // namespace velmora::runtime
