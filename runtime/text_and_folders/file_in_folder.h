// A file's path from its folder and its name: one backslash between them,
// whether or not the folder ends with one. Portable: no Win32 here.
#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime {

inline std::wstring FileIn(std::wstring_view folder, std::wstring_view name) {
  std::wstring path(folder);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path.append(name);
}

}  // namespace velmora::runtime
