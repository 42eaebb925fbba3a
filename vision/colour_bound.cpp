// Colour-group upper bound on matching pixels. Screen pixels are turned into
// group bit masks; a summed-area table of eight 16-bit counts per pixel (one
// SSE2 register) gives the group counts of any rectangle in four look-ups.
// Only the h + 1 table rows a placement row needs are kept, in a ring. The
// counts wrap modulo 2^16, which is harmless: every rectangle asked for holds
// at most 32767 pixels, so its wrapped difference is its true count.
#include "vision/colour_bound.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "vision/threshold.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_SSE2 1
#endif

namespace velmora::vision {
namespace {

constexpr int kCellBits = 5;
constexpr int kCellsPerChannel = 1 << kCellBits;
constexpr int kCellWidth = 256 / kCellsPerChannel;
constexpr int kMaxDilatedCells = 1 << 16;

int CellOf(uint8_t b, uint8_t g, uint8_t r) {
  return (r >> (8 - kCellBits)) << (2 * kCellBits) | (g >> (8 - kCellBits)) << kCellBits | (b >> (8 - kCellBits));
}

// The range of cells holding values within `tolerance` of any value of `cell`.
void CellReach(int cell, int tolerance, int& first, int& last) {
  first = std::max(0, cell * kCellWidth - tolerance) / kCellWidth;
  last = std::min(255, cell * kCellWidth + kCellWidth - 1 + tolerance) / kCellWidth;
}

// Eight 16-bit counts, one per group. The table rows live on the heap, which
// a 32-bit Windows aligns to 8 bytes only: they are read and written with
// unaligned loads and stores (no slower on aligned data).
struct Counts {
  uint16_t v[kColourGroups];
};

// Each group mask expanded to eight 0/1 counts.
constexpr std::array<Counts, 256> kExpand = [] {
  std::array<Counts, 256> t{};
  for (int m = 0; m < 256; ++m)
    for (int k = 0; k < kColourGroups; ++k) t[m].v[k] = uint16_t(m >> k & 1);
  return t;
}();

#ifdef VELMORA_SSE2
using Lanes = __m128i;
Lanes Load(const Counts& c) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.v)); }
Lanes LoadLimit(const uint16_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }
void Store(Counts& c, Lanes l) { _mm_storeu_si128(reinterpret_cast<__m128i*>(c.v), l); }
Lanes Zero() { return _mm_setzero_si128(); }
Lanes Add(Lanes a, Lanes b) { return _mm_add_epi16(a, b); }
Lanes Sub(Lanes a, Lanes b) { return _mm_sub_epi16(a, b); }
Lanes Min(Lanes a, Lanes b) { return _mm_min_epi16(a, b); }  // both within 0..32767
int Total(Lanes l) {
  __m128i sum = _mm_madd_epi16(l, _mm_set1_epi16(1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(sum);
}
#else
using Lanes = Counts;
Lanes Load(const Counts& c) { return c; }
Lanes LoadLimit(const uint16_t* v) {
  Counts c;
  std::memcpy(c.v, v, sizeof c.v);
  return c;
}
void Store(Counts& c, Lanes l) { c = l; }
Lanes Zero() { return Counts{}; }
template <typename Op>
Lanes Each(Lanes a, Lanes b, Op op) {
  for (int k = 0; k < kColourGroups; ++k) a.v[k] = uint16_t(op(a.v[k], b.v[k]));
  return a;
}
Lanes Add(Lanes a, Lanes b) { return Each(a, b, [](int x, int y) { return x + y; }); }
Lanes Sub(Lanes a, Lanes b) { return Each(a, b, [](int x, int y) { return x - y; }); }
Lanes Min(Lanes a, Lanes b) { return Each(a, b, [](int x, int y) { return std::min(x, y); }); }
int Total(Lanes l) {
  int t = 0;
  for (int k = 0; k < kColourGroups; ++k) t += l.v[k];
  return t;
}
#endif

void AddTo(uint16_t* counts, int group, int pixels) { counts[group] = uint16_t(counts[group] + pixels); }

}  // namespace

ColourBound PrepareColourBound(const Picture& picture, Tolerance tolerance) {
  ColourBound bound;
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || int64_t(w) * h > 32767) return bound;
  // Cell of every compared pixel, then the distinct cells and their pixel counts.
  std::vector<uint16_t> pixelCells;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = &picture.bgr[size_t(i) * 3];
    if (!IsTransparent(p)) pixelCells.push_back(uint16_t(CellOf(p[0], p[1], p[2])));
  }
  const int compared = int(pixelCells.size());
  std::sort(pixelCells.begin(), pixelCells.end());
  std::vector<int> cells, cellPixels;  // distinct cells in cell order, and their pixels
  for (int i = 0; i < compared; ++i) {
    if (i == 0 || pixelCells[i] != pixelCells[i - 1]) cells.push_back(pixelCells[i]), cellPixels.push_back(0);
    ++cellPixels.back();
  }
  const int reachB = (tolerance.b + kCellWidth - 1) / kCellWidth * 2 + 1;
  const int reachG = (tolerance.g + kCellWidth - 1) / kCellWidth * 2 + 1;
  const int reachR = (tolerance.r + kCellWidth - 1) / kCellWidth * 2 + 1;
  if (cells.empty() || int64_t(cells.size()) * reachB * reachG * reachR > kMaxDilatedCells) return bound;

  // Cells in cell order (red, then green, then blue), cut into groups of
  // about compared / 8 pixels: neighbouring colours share a group.
  std::vector<uint8_t> groupOfCell(cells.size());
  bound.groupsOfCell.assign(size_t(1) << (3 * kCellBits), 0);
  const int share = (compared + kColourGroups - 1) / kColourGroups;
  int group = 0, inGroup = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int cell = cells[i];
    if (inGroup >= share && group < kColourGroups - 1) ++group, inGroup = 0;
    inGroup += cellPixels[i];
    groupOfCell[i] = uint8_t(group);
    AddTo(bound.groupPixels, group, cellPixels[i]);
    int r0, r1, g0, g1, b0, b1;
    CellReach(cell >> (2 * kCellBits), tolerance.r, r0, r1);
    CellReach(cell >> kCellBits & (kCellsPerChannel - 1), tolerance.g, g0, g1);
    CellReach(cell & (kCellsPerChannel - 1), tolerance.b, b0, b1);
    for (int r = r0; r <= r1; ++r)
      for (int g = g0; g <= g1; ++g)
        for (int b = b0; b <= b1; ++b)
          bound.groupsOfCell[size_t(r) << (2 * kCellBits) | size_t(g) << kCellBits | size_t(b)] |=
              uint8_t(1u << group);
  }
  auto groupOf = [&](const uint8_t* p) {
    const int cell = CellOf(p[0], p[1], p[2]);
    return groupOfCell[size_t(std::lower_bound(cells.begin(), cells.end(), cell) - cells.begin())];
  };

  for (int i = 0; i <= kTilesPerSide; ++i) {
    bound.tileX[i] = i * w / kTilesPerSide;
    bound.tileY[i] = i * h / kTilesPerSide;
  }
  for (int ty = 0; ty < kTilesPerSide; ++ty)
    for (int tx = 0; tx < kTilesPerSide; ++tx)
      for (int y = bound.tileY[ty]; y < bound.tileY[ty + 1]; ++y)
        for (int x = bound.tileX[tx]; x < bound.tileX[tx + 1]; ++x) {
          const uint8_t* p = &picture.bgr[(size_t(y) * w + x) * 3];
          if (!IsTransparent(p)) AddTo(bound.tilePixels[ty][tx], groupOf(p), 1);
        }
  bound.usable = true;
  return bound;
}

std::vector<uint8_t> PlausiblePlacements(const Region& region, int pictureWidth, int pictureHeight,
                                         const ColourBound& bound, int64_t needed) {
  const int width = region.width;
  const int columns = region.width - pictureWidth + 1;
  const int rows = region.height - pictureHeight + 1;
  std::vector<uint8_t> plausible(size_t(columns) * rows);

  // Summed-area rows: table[r][x] counts rows 0 .. r-1, columns 0 .. x-1.
  // Row r lives in ring slot r % (h + 1).
  const int ringRows = pictureHeight + 1;
  const size_t rowLength = size_t(width) + 1;
  std::vector<Counts> ring(rowLength * ringRows);
  auto tableRow = [&](int r) { return &ring[size_t(r % ringRows) * rowLength]; };
  int rowsBuilt = 1;  // row 0 is all zero
  auto buildRow = [&](int r) {
    const Counts* above = tableRow(r - 1);
    Counts* row = tableRow(r);
    const uint8_t* screen = &region.bgra[size_t(r - 1) * width * 4];
    Lanes run = Zero();
    Store(row[0], Zero());
    for (int x = 0; x < width; ++x) {
      const uint8_t* q = screen + size_t(x) * 4;
      run = Add(run, Load(kExpand[bound.groupsOfCell[CellOf(q[0], q[1], q[2])]]));
      Store(row[x + 1], Add(Load(above[x + 1]), run));
    }
  };

  constexpr int tilesX = kTilesPerSide, tilesY = kTilesPerSide;
  const Lanes wholeLimit = LoadLimit(bound.groupPixels);
  Lanes tileLimit[kTilesPerSide][kTilesPerSide];
  for (int ty = 0; ty < tilesY; ++ty)
    for (int tx = 0; tx < tilesX; ++tx) tileLimit[ty][tx] = LoadLimit(bound.tilePixels[ty][tx]);
  const Counts* gridRow[kTilesPerSide + 1];  // table rows at the tile rows' edges, shifted by tileX
  for (int y = 0; y < rows; ++y) {
    while (rowsBuilt <= y + pictureHeight) buildRow(rowsBuilt++);
    for (int ty = 0; ty <= tilesY; ++ty) gridRow[ty] = tableRow(y + bound.tileY[ty]);
    const Counts* top = gridRow[0];
    const Counts* bottom = gridRow[tilesY];
    uint8_t* out = &plausible[size_t(y) * columns];
    for (int x = 0; x < columns; ++x) {
      // The whole rectangle first: cheap, and on most screens it settles most placements.
      const Lanes whole = Sub(Add(Load(bottom[x + pictureWidth]), Load(top[x])),
                              Add(Load(top[x + pictureWidth]), Load(bottom[x])));
      if (Total(Min(whole, wholeLimit)) < needed) continue;
      // Tiles: corner values of the grid row above, then each band's differences.
      Lanes above[kTilesPerSide + 1];
      for (int tx = 0; tx <= tilesX; ++tx) above[tx] = Load(gridRow[0][x + bound.tileX[tx]]);
      Lanes sum = Zero();
      for (int ty = 0; ty < tilesY; ++ty) {
        Lanes band[kTilesPerSide + 1];  // counts of the band's columns left of each edge
        for (int tx = 0; tx <= tilesX; ++tx) {
          const Lanes below = Load(gridRow[ty + 1][x + bound.tileX[tx]]);
          band[tx] = Sub(below, above[tx]);
          above[tx] = below;
        }
        for (int tx = 0; tx < tilesX; ++tx) sum = Add(sum, Min(Sub(band[tx + 1], band[tx]), tileLimit[ty][tx]));
      }
      out[x] = Total(sum) >= needed;
    }
  }
  return plausible;
}

}  // namespace velmora::vision
