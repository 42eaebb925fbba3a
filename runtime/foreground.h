// Which window is in front: the application brings the game forward when it
// is not.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// The foreground window's handle as the application holds handles (32 bits,
// sign-extended back on use); 0 when no window is in front.
int32_t ForegroundWindow();

}  // namespace velmora::runtime
