/*
 * Decodes JPEG or BMP files, the only formats this stb_image build reads, into a BGRA pixel buffer
 * kept at the file's size. From that buffer it builds a DIB section at the window's DPI and blits
 * it. ScalePicture must run after DecodePicture and again after each DPI change. DrawPicture draws
 * only what the last ScalePicture built.
 */
#include "runtime/windows/picture.h"

#include <climits>
#include <cstring>

#include "runtime/windows/dpi_scale.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

namespace velmora::runtime::win {
namespace {

// The largest bitmap a picture is scaled to (a 8192 × 8192 picture).
constexpr size_t kMaxShownBytes = size_t{256} << 20;

}  // namespace

ControlPicture DecodePicture(std::span<const uint8_t> file) {
  if (file.empty() || file.size() > INT_MAX) return {};
  int width = 0, height = 0, channels = 0;
  // Four channels are requested whatever the file holds, so the loop below can always read four
  // bytes per pixel.
  stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
  if (rgba == nullptr) return {};
  ControlPicture picture;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  picture.pixels.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {  // RGBA -> BGRA
    picture.pixels[i * 4 + 0] = rgba[i * 4 + 2];
    picture.pixels[i * 4 + 1] = rgba[i * 4 + 1];
    picture.pixels[i * 4 + 2] = rgba[i * 4 + 0];
    picture.pixels[i * 4 + 3] = 0;
  }
  picture.width = width;
  picture.height = height;
  stbi_image_free(rgba);
  return picture;
}

void ScalePicture(ControlPicture& picture, UINT dpi) {
  // The previous bitmap is dropped first, so every early return leaves the picture drawing
  // nothing.
  picture.bitmap.reset();
  picture.shownWidth = picture.shownHeight = 0;
  if (picture.pixels.empty()) return;
  // Example: 100 × 50 at 144 DPI becomes 150 × 75. At 96 DPI the size is unchanged and the pixels
  // are copied as they are.
  const int width = ScaleToDpi(picture.width, dpi), height = ScaleToDpi(picture.height, dpi);
  if (width <= 0 || height <= 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > kMaxShownBytes) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, like the decoded rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win32::OwnedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return;
  auto* out = static_cast<uint8_t*>(bits);
  if (width == picture.width && height == picture.height) {
    std::memcpy(out, picture.pixels.data(), picture.pixels.size());
  } else if (!stbir_resize_uint8_srgb(picture.pixels.data(), picture.width, picture.height, picture.width * 4, out,
                                      width, height, width * 4, 4, STBIR_ALPHA_CHANNEL_NONE, 0)) {
    return;
  }
  picture.bitmap = std::move(bitmap);
  picture.shownWidth = width;
  picture.shownHeight = height;
}

void DrawPicture(HDC dc, const ControlPicture& picture, int x, int y) {
  if (!picture.bitmap) return;
  // Declared before `selected`, so the bitmap is selected out again before the memory DC is
  // deleted.
  win32::OwnedMemoryDc memory(CreateCompatibleDC(dc));
  if (!memory) return;
  win32::Selected selected(memory.get(), picture.bitmap.get());
  BitBlt(dc, x, y, picture.shownWidth, picture.shownHeight, memory.get(), 0, 0, SRCCOPY);
}

}  // namespace velmora::runtime::win
