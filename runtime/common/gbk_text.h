// Conversion between the application's GBK texts and UTF-16 (code page 936).
#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime {

std::wstring GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::wstring_view text);

}  // namespace velmora::runtime
