// Reader of 24-bit uncompressed BMP files into top-down BGR pictures.
#include <algorithm>
#include <array>
#include <cstdint>

#include "image/bytes.h"
#include "vision/find.h"

namespace velmora::vision {
namespace {

constexpr int64_t kMaxSide = 1 << 15;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

}  // namespace

bool LoadBmp(std::span<const uint8_t> file, Picture& out, std::string& error) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  std::array<uint8_t, 2> signature{};
  uint32_t pixelOffset = 0, infoSize = 0, compression = 0;
  int32_t width = 0, rawHeight = 0;
  uint16_t planes = 0, bits = 0;
  image::ByteCursor in(file);
  if (file.size() < kFileHeader + kInfoHeader || !in.Fixed(signature) || !in.Skip(8) || !in.U32(pixelOffset) ||
      !in.U32(infoSize) || !in.I32(width) || !in.I32(rawHeight) || !in.U16(planes) || !in.U16(bits) ||
      !in.U32(compression)) {
    return Fail(error, "file too short for the BMP headers");
  }
  if (signature[0] != 'B' || signature[1] != 'M') return Fail(error, "not a BMP file (no \"BM\" signature)");
  if (infoSize < kInfoHeader || kFileHeader + uint64_t{infoSize} > file.size())
    return Fail(error, "unsupported or truncated info header");
  if (planes != 1) return Fail(error, "plane count is not 1");
  if (bits != 24) return Fail(error, "not a 24-bit picture");
  if (compression != 0) return Fail(error, "compressed pictures are not supported");
  const bool bottomUp = rawHeight > 0;
  const int64_t height = bottomUp ? int64_t{rawHeight} : -int64_t{rawHeight};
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
