// The seven reference pictures the helper searches the screen for, generated
// deterministically: "1.bmp" up, "2.bmp" down, "3.bmp" left, "4.bmp" right
// arrows on magenta, "5.bmp" the start button, "6.bmp" the ready button,
// "8.bmp" the close mark. Each is a complete 24-bit BMP file followed by 14
// trailing bytes that no header counts.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::pictures {

// The numbers that have a picture: 1 to 6 and 8.
inline constexpr int kNumbers[] = {1, 2, 3, 4, 5, 6, 8};

// The file bytes of picture `number`; empty for a number without a picture.
std::vector<uint8_t> ReferenceBmp(int number);

}  // namespace velmora::pictures
