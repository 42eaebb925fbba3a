// Conversion between the application's GBK texts and UTF-16 (code page 936).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::runtime {

std::wstring GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::wstring_view text);
// The text in GBK when every character has a GBK form that reads back as the
// same character; nothing otherwise (no '?' or look-alike stands in).
std::optional<std::string> Utf16ToGbkLossless(std::wstring_view text);

}  // namespace velmora::runtime
