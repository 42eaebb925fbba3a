// The Windows virtual-key codes the practice game answers to, spelled out so
// the portable parts of the game need no <windows.h>.
#pragma once

namespace practice {

inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkF5 = 0x74;

}  // namespace practice
