// Draws the seven reference pictures with integer arithmetic only, so every
// compiler and target produces the same bytes, and encodes them as BMP files.
#include "tools/pictures/pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "tools/pictures/bmp_file.h"

namespace velmora::pictures {
namespace {

uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kNavy{0, 41, 96};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightGrey{200, 200, 204};

// The BMP file followed by 14 trailing zero bytes that its headers do not
// count.
std::vector<uint8_t> ReferenceFile(const Canvas& canvas) {
  std::vector<uint8_t> out = EncodeBmp(canvas);
  out.resize(out.size() + 14, 0);
  return out;
}

// ---- Arrows ---------------------------------------------------------------

enum class Pointing { Up, Down, Left, Right };

// The arrow is drawn in its own frame: `along` runs from the tip (0) to the
// end of the shaft (length - 1), `across` over the breadth. The head is a
// triangle over the first half of the length, the shaft half the breadth, so
// about half of the picture stays background.
bool InsideArrow(int along, int across, int length, int breadth) {
  const int headLength = (length + 1) / 2;
  const int offCentre = std::abs(2 * across + 1 - breadth);  // doubled distance from the axis
  if (along < headLength) return offCentre * headLength <= (along + 1) * breadth;
  return offCentre <= breadth / 2;
}

// City-block distance of each inside pixel to the nearest outside pixel
// (the picture's border counts as outside): 1 on the rim, growing inwards.
std::vector<int> DepthMap(const std::vector<uint8_t>& inside, int w, int h) {
  const int far = w + h;
  std::vector<int> depth(size_t(w) * h);
  auto get = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : depth[size_t(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      depth[size_t(y) * w + x] =
          inside[size_t(y) * w + x] ? std::min(far, std::min(get(x - 1, y), get(x, y - 1)) + 1) : 0;
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int& d = depth[size_t(y) * w + x];
      if (d) d = std::min(d, std::min(get(x + 1, y), get(x, y + 1)) + 1);
    }
  return depth;
}

// Pale grey-white rim; inside, blue at the edge shading to a light cyan core,
// brighter towards the tip. Colours change along the arrow's axis so that an
// arrow never lines up pixel for pixel with one pointing another way.
Rgb ArrowColour(int along, int across, int depth, int length, int breadth) {
  if (depth == 1) {
    const int base = 214 + along * 28 / length;
    return {Clamp255(base), Clamp255(base + 4), Clamp255(base + 10)};
  }
  const int t = std::min(depth - 2, 7);
  const int gloss = (length - along) * 20 / length;
  const int sheen = across * 6 / breadth;
  return {Clamp255(20 + t * 18 + gloss + sheen), Clamp255(90 + t * 21 + gloss / 2), Clamp255(220 + t * 5)};
}

Canvas DrawArrow(int width, int height, Pointing pointing) {
  const bool vertical = pointing == Pointing::Up || pointing == Pointing::Down;
  const int length = vertical ? height : width;
  const int breadth = vertical ? width : height;
  auto frame = [&](int x, int y, int& along, int& across) {
    along = y;
    across = x;
    if (pointing == Pointing::Down) {
      along = height - 1 - y;
      across = width - 1 - x;
    } else if (pointing == Pointing::Left) {
      along = x;
      across = height - 1 - y;
    } else if (pointing == Pointing::Right) {
      along = width - 1 - x;
      across = y;
    }
  };
  std::vector<uint8_t> inside(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int along, across;
      frame(x, y, along, across);
      inside[size_t(y) * width + x] = InsideArrow(along, across, length, breadth);
    }
  const std::vector<int> depth = DepthMap(inside, width, height);
  Canvas canvas(width, height, kMagenta);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int d = depth[size_t(y) * width + x];
      if (!d) continue;
      int along, across;
      frame(x, y, along, across);
      canvas.at(x, y) = ArrowColour(along, across, d, length, breadth);
    }
  return canvas;
}

// ---- Buttons ----------------------------------------------------------------

// Bitmap-font strokes, '#' = ink. Simple shapes in the manner of the captions'
// characters; each glyph is distinct.
using Glyph = std::array<std::string_view, 11>;

constexpr Glyph kDian = {"....#.....", "....#.....", "....#####.", "....#.....", ".########.", ".#......#.",
                         ".#......#.", ".########.", "..........", ".#.#..#.#.", "#..#..#..#"};
constexpr Glyph kJi = {"....#.....", ".########.", "....#.....", "..######..", "....#.....", "#...#...#.",
                       "#...#...#.", "#...#...#.", "#########.", "....#.....", ".........."};
constexpr Glyph kKai = {".########.", "...#..#...", "...#..#...", "##########", "...#..#...", "...#..#...",
                        "..#...#...", "..#...#...", ".#....#...", "#.....#...", ".........."};
constexpr Glyph kShi = {".#....#...", ".#...#..#.", "####.####.", ".#.#......", ".#.#.####.", "#..#.#..#.",
                        "#..#.#..#.", ".##..#..#.", ".#.#.####.", "#...#.....", ".........."};
constexpr Glyph kYou = {"#..#...#..", ".#.#..####", "...####...", "#..#..####", ".#.###..#.", "...#.#.#..",
                        ".#.#.####.", ".#.#...#..", "#..#...#..", "#.#...##..", ".........."};
constexpr Glyph kXi = {"......#.#.", "####..#..#", "...#.#####", "#..#..#...", ".##...#.#.", "..#...##..",
                       ".#.#..#...", "#...##.#.#", "...#....##", "..........", ".........."};
constexpr Glyph kZhun = {"#...#.#...", ".#.######.", "...#..#...", ".#.#####..", ".#.#..#...", "#..#####..",
                         "#..#..#...", "...######.", "...#..#...", "...#..#...", ".........."};
constexpr Glyph kBei = {"...#......", "..######..", ".#.#..#...", "#...##....", "..##..##..", "##########",
                        ".#..#...#.", ".#######..", ".#..#...#.", ".########.", ".........."};
constexpr Glyph kOpen = {"..#", ".#.", "#..", "#..", "#..", "#..", "#..", ".#.", "..#", "", ""};
constexpr Glyph kF = {"####", "#...", "#...", "###.", "#...", "#...", "#...", "#...", "#...", "", ""};
constexpr Glyph kFive = {"####", "#...", "#...", "###.", "...#", "...#", "...#", "#..#", ".##.", "", ""};
constexpr Glyph kClose = {"#..", ".#.", "..#", "..#", "..#", "..#", "..#", ".#.", "#..", "", ""};

constexpr bool RowsAligned(const Glyph& g) {
  for (std::string_view row : g)
    if (!row.empty() && row.size() != g[0].size()) return false;
  return true;
}
static_assert(RowsAligned(kDian) && RowsAligned(kJi) && RowsAligned(kKai) && RowsAligned(kShi) &&
              RowsAligned(kYou) && RowsAligned(kXi) && RowsAligned(kZhun) && RowsAligned(kBei) &&
              RowsAligned(kOpen) && RowsAligned(kF) && RowsAligned(kFive) && RowsAligned(kClose));

int GlyphWidth(const Glyph& g) { return int(g[0].size()); }
int GlyphHeight(const Glyph& g) {
  int h = 0;
  while (h < int(g.size()) && !g[h].empty()) ++h;
  return h;
}

// Light grey-blue face, lighter at the top and slightly darker at the sides.
Rgb ButtonFace(int x, int y, int width, int height) {
  const int side = std::abs(2 * x + 1 - width) * 6 / width;
  const int down = y * 100 / (height - 1);  // 0..100 from top to bottom
  return {Clamp255(222 - down * 34 / 100 - side), Clamp255(232 - down * 28 / 100 - side),
          Clamp255(246 - down * 16 / 100 - side)};
}

// The caption in navy, centred, glyphs one pixel apart, every face pixel that
// touches ink (8-neighbourhood) turned white as the outline.
Canvas DrawButton(int width, int height, std::initializer_list<const Glyph*> caption) {
  Canvas canvas(width, height, kMagenta);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.at(x, y) = ButtonFace(x, y, width, height);

  int textWidth = -1;
  int textHeight = 0;
  for (const Glyph* g : caption) {
    textWidth += GlyphWidth(*g) + 1;
    textHeight = std::max(textHeight, GlyphHeight(*g));
  }
  std::vector<uint8_t> ink(size_t(width) * height);
  int penX = (width - textWidth) / 2;
  for (const Glyph* g : caption) {
    const int top = (height - GlyphHeight(*g)) / 2;
    for (int gy = 0; gy < GlyphHeight(*g); ++gy)
      for (int gx = 0; gx < GlyphWidth(*g); ++gx)
        if ((*g)[gy][gx] == '#') ink[size_t(top + gy) * width + penX + gx] = 1;
    penX += GlyphWidth(*g) + 1;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (ink[size_t(y) * width + x]) {
        canvas.at(x, y) = kNavy;
        continue;
      }
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height && ink[size_t(ny) * width + nx]) touches = true;
        }
      if (touches) canvas.at(x, y) = kWhite;
    }
  return canvas;
}

// ---- Close mark ---------------------------------------------------------------

// A white X along the two diagonals with a light grey edge, one pixel of
// magenta margin all round. Distances to the diagonals are kept in integer
// units of 1 / (2 * sqrt(w^2 + h^2)) pixel.
Canvas DrawCloseMark(int width, int height) {
  Canvas canvas(width, height, kMagenta);
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      const int u = (2 * x + 1 - width) * height;
      const int v = (2 * y + 1 - height) * width;
      const int distance = std::min(std::abs(u - v), std::abs(u + v));
      if (distance <= 40)
        canvas.at(x, y) = kWhite;
      else if (distance <= 72)
        canvas.at(x, y) = kLightGrey;
    }
  return canvas;
}

}  // namespace

std::vector<uint8_t> ReferenceBmp(int number) {
  switch (number) {
    case 1: return ReferenceFile(DrawArrow(35, 36, Pointing::Up));
    case 2: return ReferenceFile(DrawArrow(34, 36, Pointing::Down));
    case 3: return ReferenceFile(DrawArrow(33, 30, Pointing::Left));
    case 4: return ReferenceFile(DrawArrow(37, 33, Pointing::Right));
    case 5:
      return ReferenceFile(DrawButton(97, 20, {&kDian, &kJi, &kKai, &kShi, &kYou, &kXi, &kOpen, &kF, &kFive, &kClose}));
    case 6: return ReferenceFile(DrawButton(25, 18, {&kZhun, &kBei}));
    case 8: return ReferenceFile(DrawCloseMark(16, 14));
    default: return {};
  }
}

}  // namespace velmora::pictures
