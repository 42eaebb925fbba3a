// The system folder (System32; SysWOW64 for a 32-bit process on 64-bit
// Windows, through the file system's redirection), without a trailing
// backslash; empty when it cannot be read.
#pragma once

#include <string>

namespace velmora::runtime {

std::wstring SystemFolder();

}  // namespace velmora::runtime
