/*
 * Text helpers that make no system calls. They split the picture list, join names to the folder,
 * tell fully qualified paths apart and turn the tolerance text into ASCII for
 * vision::ParseTolerance.
 */
#include "plugin/picture_list.h"

#include <cstdint>

namespace velmora::plugin {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAbsolute(std::wstring_view name) {
  if (name.empty()) return false;
  // One leading separator counts as absolute here but not as fully qualified: \x.bmp is kept as
  // given, yet still depends on the current drive.
  if (IsSeparator(name[0])) return true;       // rooted or UNC
  // C:x.bmp also stays as given, relative to that drive's current folder.
  return name.size() >= 2 && name[1] == L':';  // drive letter
}

}  // namespace

std::vector<std::wstring> SplitPictureList(std::wstring_view list) {
  std::vector<std::wstring> names;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find(L'|', start);
    // For "a|" the first pass takes "a"; the second starts past the bar, finds npos and adds an
    // empty last name, giving two names.
    names.emplace_back(list.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
    if (end == std::wstring_view::npos) return names;
    start = end + 1;
  }
}

std::wstring ResolvePicturePath(std::wstring_view folder, std::wstring_view name) {
  if (name.empty()) return {};
  if (IsAbsolute(name) || folder.empty()) return std::wstring(name);
  std::wstring path(folder);
  // The folder is not empty here, so back() is valid; a folder already ending in either separator
  // gets none added.
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path.append(name);
}

bool IsFullyQualified(std::wstring_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
  return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
}

vision::Tolerance ToleranceOfText(std::wstring_view text) {
  // Only ASCII can be a hexadecimal digit; anything else makes the text invalid.
  std::string narrow(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i) {
    // Wider characters stay '?', which is no hex digit. A plain cast would keep only the low byte,
    // so U+0131 would turn into '1'.
    if (static_cast<uint32_t>(text[i]) < 0x80) narrow[i] = static_cast<char>(text[i]);
  }
  return vision::ParseTolerance(narrow);
}

}  // namespace velmora::plugin
