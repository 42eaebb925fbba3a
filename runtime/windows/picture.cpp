#include "runtime/windows/picture.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>

namespace velmora::runtime::win {

Picture DecodePicture(std::span<const uint8_t> file) {
  if (file.empty() || file.size() > INT_MAX) return {};
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
  if (rgba == nullptr) return {};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, like stb's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Picture picture;
  picture.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (picture.bitmap && bits != nullptr) {
    auto* out = static_cast<uint8_t*>(bits);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {  // RGBA -> BGRA
      out[i * 4 + 0] = rgba[i * 4 + 2];
      out[i * 4 + 1] = rgba[i * 4 + 1];
      out[i * 4 + 2] = rgba[i * 4 + 0];
      out[i * 4 + 3] = 0;
    }
    picture.width = width;
    picture.height = height;
  } else {
    picture.bitmap.reset();
  }
  stbi_image_free(rgba);
  return picture;
}

void DrawPicture(HDC dc, const Picture& picture, int x, int y) {
  if (!picture.bitmap) return;
  OwnedMemoryDc memory(CreateCompatibleDC(dc));
  if (!memory) return;
  Selected selected(memory.get(), picture.bitmap.get());
  BitBlt(dc, x, y, picture.width, picture.height, memory.get(), 0, 0, SRCCOPY);
}

}  // namespace velmora::runtime::win
