/*
 * Decodes BMP bytes with stb_image, built here with only its BMP reader and no file input, and
 * repacks its RGB output into Bitmap's 0x00RRGGBB words.
 */
#include "practice/bitmap.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

#include <climits>

namespace practice {

std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file) {
  if (file.empty() || file.size() > INT_MAX) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels gives packed RGB for any BMP, and the int length is why larger inputs
  // are refused.
  stbi_uc* rgb = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
  if (rgb == nullptr) return std::nullopt;
  Bitmap bitmap{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) {
    bitmap.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  return bitmap;
}

}  // namespace practice
