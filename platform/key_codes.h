// The virtual-key codes the application presses, polls and registers.
#pragma once

#include <cstdint>

namespace velmora::vk {

inline constexpr int32_t kLeftButton = 0x01;  // mouse buttons
inline constexpr int32_t kRightButton = 0x02;
inline constexpr int32_t kMiddleButton = 0x04;
inline constexpr int32_t kReturn = 0x0D;
inline constexpr int32_t kShift = 0x10;
inline constexpr int32_t kControl = 0x11;
inline constexpr int32_t kMenu = 0x12;  // Alt
inline constexpr int32_t kSpace = 0x20;
inline constexpr int32_t kLeft = 0x25;  // the arrows run left, up, right, down
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kLeftWindows = 0x5B;
inline constexpr int32_t kF3 = 0x72;
inline constexpr int32_t kF5 = 0x74;
inline constexpr int32_t kF10 = 0x79;
inline constexpr int32_t kF11 = 0x7A;

}  // namespace velmora::vk
