// 24-bit BMP files: the one writer of the reference pictures, the mode
// windows' pictures and the test programs' pictures and screen captures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::pictures {

struct Rgb {
  uint8_t r, g, b;
};

// A picture drawn in memory, rows top-down.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgb& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // A pixel outside the canvas is left out.
  void Set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
  }
};

// The bytes of one stored row: three a pixel (blue, green, red), padded to a
// multiple of four.
uint32_t BmpRowBytes(int width);

// The 54 header bytes of a bottom-up 24-bit BI_RGB file of width x height
// pixels whose rows follow right after them.
std::vector<uint8_t> BmpHeader(int width, int height);

// The whole file of `canvas`: the header, then its rows bottom-up, each
// padded with zeros.
std::vector<uint8_t> EncodeBmp(const Canvas& canvas);

}  // namespace velmora::pictures
