/*
 * Converts between GBK bytes and UTF-16. Each conversion takes two passes: one measures the
 * result, and one fills a string of that size.
 */
#include "runtime/windows/gbk.h"

#include <windows.h>

#include <climits>

namespace velmora::runtime::win {
namespace {
constexpr UINT kGbk = 936;
}

std::wstring WideFromGbk(std::string_view gbk) {
  // Empty input, and lengths that the int-sized API cannot take, give an empty string. So does a
  // failed measurement below.
  if (gbk.empty() || gbk.size() > INT_MAX) return {};
  const int length = static_cast<int>(gbk.size());
  const int needed = MultiByteToWideChar(kGbk, 0, gbk.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring text(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(kGbk, 0, gbk.data(), length, text.data(), needed);
  return text;
}

std::string GbkFromWide(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(kGbk, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string gbk(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(kGbk, 0, text.data(), length, gbk.data(), needed, nullptr, nullptr);
  return gbk;
}

}  // namespace velmora::runtime::win
