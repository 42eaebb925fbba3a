// GBK (code page 936) texts of the window descriptions <-> UTF-16 for the wide
// Win32 functions, so texts show right whatever the system code page is.
#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime::win {

std::wstring WideFromGbk(std::string_view gbk);
std::string GbkFromWide(std::wstring_view text);

}  // namespace velmora::runtime::win
