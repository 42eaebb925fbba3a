// Writes Velmora.exe's icon: one 32 x 32, 16-colour image (a white "V" on a
// teal disc, transparent around it) as an .ico file. The same bytes on every
// run, so the executable's resources do not change between builds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/little_endian_words.h"

namespace {

using velmora::base::AppendU16;
using velmora::base::AppendU32;

constexpr int kSize = 32;
constexpr uint8_t kTeal = 3;
constexpr uint8_t kWhite = 15;

// The standard 16-colour palette, as RGB.
constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-icon OUT.ico\n");
    return 2;
  }
  uint8_t colour[kSize][kSize] = {};  // [row from the top][column]
  bool opaque[kSize][kSize] = {};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      opaque[y][x] = std::hypot(px - 16, py - 16) <= 15.5;
      const bool stroke = DistanceToSegment(px, py, 9, 8, 16, 24) <= 2.0 || DistanceToSegment(px, py, 23, 8, 16, 24) <= 2.0;
      colour[y][x] = opaque[y][x] ? (stroke ? kWhite : kTeal) : 0;
    }
  }

  constexpr uint32_t kXorBytes = kSize * kSize / 2;
  constexpr uint32_t kAndBytes = kSize * kSize / 8;
  constexpr uint32_t kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;  // 744
  std::vector<uint8_t> ico;
  AppendU16(ico, 0);  // icon directory: reserved, type 1 (icon), one image
  AppendU16(ico, 1);
  AppendU16(ico, 1);
  ico.push_back(kSize);  // directory entry
  ico.push_back(kSize);
  ico.push_back(16);
  ico.push_back(0);
  AppendU16(ico, 1);  // planes
  AppendU16(ico, 4);  // bits per pixel
  AppendU32(ico, kImageBytes);
  AppendU32(ico, 22);  // image offset
  AppendU32(ico, 40);  // BITMAPINFOHEADER; the height counts the colour and mask rows
  AppendU32(ico, kSize);
  AppendU32(ico, kSize * 2);
  AppendU16(ico, 1);
  AppendU16(ico, 4);
  AppendU32(ico, 0);
  AppendU32(ico, kXorBytes + kAndBytes);
  AppendU32(ico, 0);
  AppendU32(ico, 0);
  AppendU32(ico, 0);
  AppendU32(ico, 0);
  for (const auto& rgb : kPalette) {
    ico.push_back(rgb[2]);
    ico.push_back(rgb[1]);
    ico.push_back(rgb[0]);
    ico.push_back(0);
  }
  for (int y = kSize - 1; y >= 0; --y) {  // rows bottom-up, two pixels a byte
    for (int x = 0; x < kSize; x += 2) ico.push_back(static_cast<uint8_t>(colour[y][x] << 4 | colour[y][x + 1]));
  }
  for (int y = kSize - 1; y >= 0; --y) {  // mask: 1 = transparent
    for (int x = 0; x < kSize; x += 8) {
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b) bits |= static_cast<uint8_t>(!opaque[y][x + b]) << (7 - b);
      ico.push_back(bits);
    }
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(ico.data(), 1, ico.size(), out) == ico.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
