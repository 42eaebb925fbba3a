// The folder of the running executable, without a trailing backslash; empty
// when it cannot be read.
#pragma once

#include <string>

namespace velmora::runtime {

std::wstring ExecutableFolder();

}  // namespace velmora::runtime
