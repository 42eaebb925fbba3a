/*
 * Converts between GBK (code page 936) and UTF-16. It checks that a conversion reads back
 * unchanged before calling it lossless.
 */
#include "runtime/text_and_folders/gbk_text.h"

#include <windows.h>

#include <climits>

namespace velmora::runtime {
namespace {

constexpr UINT kGbkCodePage = 936;

}  // namespace

std::wstring GbkToUtf16(std::string_view gbk) {
  if (gbk.empty() || gbk.size() > INT_MAX) return {};
  const int length = static_cast<int>(gbk.size());
  // The first call, with no buffer, returns the UTF-16 length needed. Zero means the bytes did not
  // convert.
  const int needed = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring text(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, text.data(), needed);
  return text;
}

std::string Utf16ToGbk(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(kGbkCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string gbk(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, text.data(), length, gbk.data(), needed, nullptr, nullptr);
  return gbk;
}

std::optional<std::string> Utf16ToGbkLossless(std::wstring_view text) {
  std::string gbk = Utf16ToGbk(text);
  // An empty result for non-empty text is a failed conversion. The round trip rejects characters
  // that GBK replaces.
  if (gbk.empty() != text.empty() || GbkToUtf16(gbk) != text) return std::nullopt;
  return gbk;
}

}  // namespace velmora::runtime
