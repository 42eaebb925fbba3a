// Test scenes: a BGRA screen region filled with a colour, pictures drawn onto
// it with their magenta pixels left out, as the practice game draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "vision/find.h"

namespace velmora::vision::testing {

struct Screen {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;

  Screen(int w, int h, uint8_t r, uint8_t g, uint8_t b) : width(w), height(h), bgra(size_t(w) * h * 4) {
    for (size_t i = 0; i < bgra.size(); i += 4) {
      bgra[i] = b;
      bgra[i + 1] = g;
      bgra[i + 2] = r;
    }
  }

  uint8_t* at(int x, int y) { return &bgra[(size_t(y) * width + x) * 4]; }

  // Draws the picture's top-left at (x, y), clipped to the screen.
  void Draw(const Picture& p, int x, int y) {
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px) {
        const uint8_t* c = &p.bgr[(size_t(py) * p.width + px) * 3];
        if (c[0] == 255 && c[1] == 0 && c[2] == 255) continue;
        const int sx = x + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
        uint8_t* d = at(sx, sy);
        d[0] = c[0];
        d[1] = c[1];
        d[2] = c[2];
      }
  }

  Region AsRegion(int originX = 0, int originY = 0) const {
    return Region{width, height, bgra, originX, originY};
  }
};

}  // namespace velmora::vision::testing
