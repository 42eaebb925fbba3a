// The texts FindPictures is given, read without the system: the
// "|"-separated picture list, the picture paths it names and the tolerance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vision/find.h"

namespace velmora::plugin {

// The names between the "|" separators, in order; empty names stay (they
// keep the later pictures' positions in the list). An empty list is one
// empty name.
std::vector<std::wstring> SplitPictureList(std::wstring_view list);

// The path a picture name stands for: absolute names as they are, others
// joined to the folder with a backslash. Empty for an empty name.
std::wstring ResolvePicturePath(std::wstring_view folder, std::wstring_view name);

// True for a path that names its drive and root (C:\... or C:/...) or
// starts with two separators (a share or a device path): its full form
// depends on nothing but its text.
bool IsFullyQualified(std::wstring_view path);

// "RRGGBB" in hexadecimal digits; anything else (other characters, another
// length) is "000000".
vision::Tolerance ToleranceOfText(std::wstring_view text);

}  // namespace velmora::plugin
