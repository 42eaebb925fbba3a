// Which window is in front and whether it is one of this program's own: the
// application keeps the game in front only while the user is not working in
// one of its windows.
#pragma once

#include <cstdint>

namespace velmora::runtime {

// The foreground window's handle as the application holds handles (32 bits,
// sign-extended back on use); 0 when no window is in front.
int32_t ForegroundWindow();

// True when the window exists and belongs to this process.
bool IsOwnWindow(int32_t window);

}  // namespace velmora::runtime
