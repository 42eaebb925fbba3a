// Reader of 24-bit uncompressed BMP files into top-down BGR pictures.
#include <algorithm>
#include <cstdint>

#include "vision/find.h"

namespace velmora::vision {
namespace {

constexpr int64_t kMaxSide = 1 << 15;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

uint32_t ReadLe32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t ReadLe16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

}  // namespace

bool LoadBmp(std::span<const uint8_t> file, Picture& out, std::string& error) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  if (file.size() < kFileHeader + kInfoHeader) return Fail(error, "file too short for the BMP headers");
  if (file[0] != 'B' || file[1] != 'M') return Fail(error, "not a BMP file (no \"BM\" signature)");
  const uint64_t pixelOffset = ReadLe32(file, 10);
  const uint64_t infoSize = ReadLe32(file, 14);
  if (infoSize < kInfoHeader || kFileHeader + infoSize > file.size())
    return Fail(error, "unsupported or truncated info header");
  const int64_t width = int32_t(ReadLe32(file, 18));
  const int64_t rawHeight = int32_t(ReadLe32(file, 22));
  if (ReadLe16(file, 26) != 1) return Fail(error, "plane count is not 1");
  if (ReadLe16(file, 28) != 24) return Fail(error, "not a 24-bit picture");
  if (ReadLe32(file, 30) != 0) return Fail(error, "compressed pictures are not supported");
  const bool bottomUp = rawHeight > 0;
  const int64_t height = bottomUp ? rawHeight : -rawHeight;
  if (width <= 0 || height <= 0) return Fail(error, "width or height is zero or negative");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return Fail(error, "picture too large");
  if (pixelOffset < kFileHeader + infoSize) return Fail(error, "pixel data overlaps the headers");
  const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
  if (pixelOffset > file.size() || rowBytes * uint64_t(height) > file.size() - pixelOffset)
    return Fail(error, "pixel data runs past the end of the file");

  out.width = int(width);
  out.height = int(height);
  out.bgr.resize(size_t(width * height * 3));
  const size_t tight = size_t(width) * 3;
  for (int64_t y = 0; y < height; ++y) {
    const int64_t stored = bottomUp ? height - 1 - y : y;
    const uint8_t* src = file.data() + pixelOffset + uint64_t(stored) * rowBytes;
    std::copy(src, src + tight, out.bgr.begin() + ptrdiff_t(y) * ptrdiff_t(tight));
  }
  error.clear();
  return true;
}

}  // namespace velmora::vision
