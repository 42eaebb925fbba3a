// A picture as plain pixels: 0x00RRGGBB, rows top to bottom.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace practice {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline constexpr uint32_t kMagenta = 0xFF00FF;  // drawn as whatever lies beneath

// Decodes a BMP file; nothing when the bytes are not a readable BMP.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file);

}  // namespace practice
