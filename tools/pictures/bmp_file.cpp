#include "tools/pictures/bmp_file.h"

#include "base/little_endian_words.h"

namespace velmora::pictures {

uint32_t BmpRowBytes(int width) { return (uint32_t(width) * 3 + 3) & ~3u; }

std::vector<uint8_t> BmpHeader(int width, int height) {
  const uint32_t imageBytes = BmpRowBytes(width) * uint32_t(height);
  std::vector<uint8_t> out{'B', 'M'};
  base::AppendU32(out, 54 + imageBytes);  // file size
  base::AppendU32(out, 0);                // both reserved words
  base::AppendU32(out, 54);               // where the pixels start
  base::AppendU32(out, 40);               // the info header's size
  base::AppendU32(out, uint32_t(width));
  base::AppendU32(out, uint32_t(height));  // positive: bottom-up
  base::AppendU16(out, 1);                 // planes
  base::AppendU16(out, 24);                // bits per pixel
  base::AppendU32(out, 0);                 // BI_RGB
  base::AppendU32(out, imageBytes);
  base::AppendU32(out, 0);  // horizontal resolution
  base::AppendU32(out, 0);  // vertical resolution
  base::AppendU32(out, 0);  // colours used
  base::AppendU32(out, 0);  // important colours
  return out;
}

std::vector<uint8_t> EncodeBmp(const Canvas& canvas) {
  const uint32_t rowBytes = BmpRowBytes(canvas.width);
  std::vector<uint8_t> out = BmpHeader(canvas.width, canvas.height);
  out.reserve(out.size() + size_t(rowBytes) * size_t(canvas.height));
  for (int y = canvas.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < canvas.width; ++x) {
      const Rgb p = canvas.at(x, y);
      out.insert(out.end(), {p.b, p.g, p.r});
    }
    out.resize(rowStart + rowBytes, 0);
  }
  return out;
}

}  // namespace velmora::pictures
