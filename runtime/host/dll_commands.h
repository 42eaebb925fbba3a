// The operating-system functions the image calls by DLL-command number.
#pragma once

#include <cstdint>
#include <vector>

#include "app_image/image.h"

namespace velmora::runtime {

// Binds every command: an empty library name binds to the first system DLL
// that exports the function. False when a function is not found.
bool BindDllCommands(const std::vector<app_image::DllCommand>& commands);

// Calls command `command` with `argc` pointer-sized arguments. On i686 a
// callee that leaves the stack unbalanced is run-time error 6.
intptr_t CallDllCommand(int32_t command, int32_t argc, const intptr_t* args);

}  // namespace velmora::runtime
