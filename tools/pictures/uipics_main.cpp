// velmora-uipics OUTDIR: writes the pictures of the mode windows — the
// background artwork, the teal strip, the toggle check boxes and the
// minimise and close buttons. Integer arithmetic and a fixed JPEG quality,
// so every run writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

struct Canvas {
  int width, height;
  std::vector<Rgb> pixels;
  Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
  Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = c;
  }
};

uint8_t Mix(int a, int b, int t, int range) { return static_cast<uint8_t>(a + (b - a) * t / range); }

Rgb Blend(Rgb a, Rgb b, int t, int range) { return {Mix(a.r, b.r, t, range), Mix(a.g, b.g, t, range), Mix(a.b, b.b, t, range)}; }

// A thick line by stepping along the longer axis.
void Line(Canvas& c, int x0, int y0, int x1, int y1, int thickness, Rgb colour) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  for (int i = 0; i <= steps; ++i) {
    const int x = x0 + (steps ? dx * i / steps : 0), y = y0 + (steps ? dy * i / steps : 0);
    for (int oy = -thickness / 2; oy <= thickness / 2; ++oy)
      for (int ox = -thickness / 2; ox <= thickness / 2; ++ox) c.Set(x + ox, y + oy, colour);
  }
}

void Disc(Canvas& c, int cx, int cy, int radius, Rgb colour) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) c.Set(x, y, colour);
}

bool WriteJpeg(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> rgb;
  for (const Rgb& p : c.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
  return stbi_write_jpg(path.c_str(), c.width, c.height, 3, rgb.data(), 92) != 0;
}

// 24-bit bottom-up BMP, rows padded to four bytes.
bool WriteBmp(const std::string& path, const Canvas& c) {
  const int row = (c.width * 3 + 3) / 4 * 4;
  const uint32_t imageSize = static_cast<uint32_t>(row * c.height), fileSize = 54 + imageSize;
  std::vector<uint8_t> out;
  auto put16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  out.insert(out.end(), {'B', 'M'});
  put32(fileSize), put32(0), put32(54);
  put32(40), put32(static_cast<uint32_t>(c.width)), put32(static_cast<uint32_t>(c.height));
  put16(1), put16(24), put32(0), put32(imageSize), put32(0), put32(0), put32(0), put32(0);
  for (int y = c.height - 1; y >= 0; --y) {
    for (int x = 0; x < c.width; ++x) {
      const Rgb& p = c.pixels[static_cast<size_t>(y * c.width + x)];
      out.insert(out.end(), {p.b, p.g, p.r});
    }
    out.insert(out.end(), static_cast<size_t>(row - c.width * 3), 0);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// Night sky over a race track with stage lights.
Canvas Background() {
  Canvas c(361, 272, {0, 0, 0});
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) c.at(x, y) = Blend({18, 24, 70}, {120, 60, 150}, y, c.height);
  for (int y = 150; y < c.height; ++y) {
    const int half = 20 + (y - 150) * 150 / 122;
    for (int x = 180 - half; x <= 180 + half; ++x) c.Set(x, y, Blend({70, 70, 80}, {40, 40, 48}, y - 150, 122));
    if ((y / 12) % 2 == 0) Line(c, 180, y, 180, y, 2, {240, 230, 120});
    c.Set(180 - half, y, {230, 230, 230});
    c.Set(180 + half, y, {230, 230, 230});
  }
  const Rgb lights[] = {{255, 90, 160}, {90, 220, 255}, {255, 220, 90}, {140, 255, 140}};
  for (int i = 0; i < 9; ++i) {
    const int x = 20 + i * 40, y = 30 + (i % 3) * 22;
    Disc(c, x, y, 7, Blend(lights[i % 4], {255, 255, 255}, 1, 3));
    Disc(c, x, y, 3, {255, 255, 255});
  }
  return c;
}

Canvas CheckBox(bool checked) {
  Canvas c(15, 15, {255, 255, 255});
  for (int i = 0; i < 15; ++i) {
    c.Set(i, 0, {110, 110, 110}), c.Set(i, 14, {110, 110, 110});
    c.Set(0, i, {110, 110, 110}), c.Set(14, i, {110, 110, 110});
  }
  if (checked) {
    Line(c, 3, 7, 6, 10, 2, {0, 160, 40});
    Line(c, 6, 10, 11, 3, 2, {0, 160, 40});
  }
  return c;
}

Canvas Minimise(Rgb face, Rgb sign) {
  Canvas c(41, 20, face);
  Line(c, 14, 13, 26, 13, 2, sign);
  return c;
}

Canvas Close(int width, int height, Rgb face) {
  Canvas c(width, height, face);
  const int cx = width / 2, cy = height / 2;
  Line(c, cx - 5, cy - 5, cx + 5, cy + 5, 2, {255, 255, 255});
  Line(c, cx - 5, cy + 5, cx + 5, cy - 5, 2, {255, 255, 255});
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-uipics OUTDIR\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  const bool ok =
      WriteJpeg(out + "background.jpg", Background()) && WriteJpeg(out + "strip.jpg", Canvas(272, 39, {170, 226, 220})) &&
      WriteBmp(out + "check_off.bmp", CheckBox(false)) && WriteBmp(out + "check_on.bmp", CheckBox(true)) &&
      WriteJpeg(out + "minimise_normal.jpg", Minimise({200, 200, 200}, {60, 60, 60})) &&
      WriteJpeg(out + "minimise_hover.jpg", Minimise({225, 225, 225}, {30, 30, 30})) &&
      WriteJpeg(out + "minimise_pressed.jpg", Minimise({160, 160, 160}, {20, 20, 20})) &&
      WriteJpeg(out + "close_normal.jpg", Close(35, 21, {150, 150, 150})) &&
      WriteJpeg(out + "close_hover.jpg", Close(37, 20, {220, 40, 40})) &&
      WriteJpeg(out + "close_pressed.jpg", Close(37, 21, {140, 20, 20}));
  if (!ok) {
    std::perror("velmora-uipics");
    return 1;
  }
  return 0;
}
