// Reader of 24-bit uncompressed BMP files into top-down BGR pictures.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "base/bytes.h"
#include "vision/find.h"

namespace velmora::vision {
namespace {

// Reads a 24-bit uncompressed BMP held in memory into a Picture whose rows run top to bottom as
// tight BGR triples. Every header field is checked, and so is whether the pixel data fits in the
// file, before any pixel is copied. Each failure returns a message and the file offset of the
// field at fault.
constexpr int64_t kMaxSide = 1 << 15;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

base::Result<Picture> Fail(const char* what, uint64_t where) { return base::Result<Picture>::Fail(what, where); }

}  // namespace

base::Result<Picture> LoadBmp(std::span<const uint8_t> file) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  std::array<uint8_t, 2> signature{};
  uint32_t pixelOffset = 0, infoSize = 0, compression = 0;
  int32_t width = 0, rawHeight = 0;
  uint16_t planes = 0, bits = 0;
  base::ByteCursor in(file);
  // Skip(8) passes over the file size and the reserved words, which are never used.
  if (file.size() < kFileHeader + kInfoHeader || !in.Fixed(signature) || !in.Skip(8) || !in.U32(pixelOffset) ||
      !in.U32(infoSize) || !in.I32(width) || !in.I32(rawHeight) || !in.U16(planes) || !in.U16(bits) ||
      !in.U32(compression)) {
    return Fail("file too short for the BMP headers", file.size());
  }
  if (signature[0] != 'B' || signature[1] != 'M') return Fail("not a BMP file (no \"BM\" signature)", 0);
  if (infoSize < kInfoHeader || kFileHeader + uint64_t{infoSize} > file.size())
    return Fail("unsupported or truncated info header", 14);
  if (planes != 1) return Fail("plane count is not 1", 26);
  if (bits != 24) return Fail("not a 24-bit picture", 28);
  if (compression != 0) return Fail("compressed pictures are not supported", 30);
  const bool bottomUp = rawHeight > 0;
  // A negative height marks top-down rows; negating in 64 bits keeps INT32_MIN from overflowing.
  const int64_t height = bottomUp ? int64_t{rawHeight} : -int64_t{rawHeight};
  if (width <= 0 || height <= 0) return Fail("width or height is zero or negative", 18);
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return Fail("picture too large", 18);
  if (pixelOffset < kFileHeader + infoSize) return Fail("pixel data overlaps the headers", 10);
  // Stored rows are padded to four bytes: a width of 5 gives 15 bytes, stored as 16.
  const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
  // Testing pixelOffset against the size first keeps the subtraction from wrapping.
  if (pixelOffset > file.size() || rowBytes * uint64_t(height) > file.size() - pixelOffset)
    return Fail("pixel data runs past the end of the file", 10);

  Picture out;
  out.width = int(width);
  out.height = int(height);
  out.bgr.resize(size_t(width * height * 3));
  const size_t tight = size_t(width) * 3;
  for (int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const int64_t stored = bottomUp ? height - 1 - y : y;
    const uint8_t* src = file.data() + pixelOffset + uint64_t(stored) * rowBytes;
    std::copy(src, src + tight, out.bgr.begin() + ptrdiff_t(y) * ptrdiff_t(tight));
  }
  return base::Result<Picture>::Ok(std::move(out));
}

}  // namespace velmora::vision
