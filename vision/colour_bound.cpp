// Colour-group upper bound on matching pixels, evaluated for every placement
// with sliding column counts (eight 16-bit counts per column, one SSE2 register).
#include "vision/colour_bound.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_SSE2 1
#endif

namespace velmora::vision {
namespace {

constexpr int kCellBits = 5;
constexpr int kCellsPerChannel = 1 << kCellBits;
constexpr int kCellWidth = 256 / kCellsPerChannel;
constexpr int kGroups = 8;
constexpr int kMaxDilatedCells = 1 << 16;

int CellOf(uint8_t b, uint8_t g, uint8_t r) {
  return (r >> (8 - kCellBits)) << (2 * kCellBits) | (g >> (8 - kCellBits)) << kCellBits | (b >> (8 - kCellBits));
}

// The range of cells holding values within `tolerance` of any value of `cell`.
void CellReach(int cell, int tolerance, int& first, int& last) {
  first = std::max(0, cell * kCellWidth - tolerance) / kCellWidth;
  last = std::min(255, cell * kCellWidth + kCellWidth - 1 + tolerance) / kCellWidth;
}

// Each mask byte expanded to eight 16-bit 0/1 counts.
constexpr std::array<std::array<uint16_t, kGroups>, 256> kExpand = [] {
  std::array<std::array<uint16_t, kGroups>, 256> t{};
  for (int m = 0; m < 256; ++m)
    for (int k = 0; k < kGroups; ++k) t[m][k] = uint16_t(m >> k & 1);
  return t;
}();

}  // namespace

ColourBound PrepareColourBound(const Picture& picture, Tolerance tolerance) {
  ColourBound bound;
  const int64_t pixels = int64_t(picture.width) * picture.height;
  if (pixels <= 0 || pixels > 32767) return bound;
  std::vector<uint16_t> cellPixels(size_t(1) << (3 * kCellBits));
  std::vector<int> cells;  // distinct cells of the picture
  for (int64_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &picture.bgr[size_t(i) * 3];
    if (p[0] == 255 && p[1] == 0 && p[2] == 255) continue;
    const int cell = CellOf(p[0], p[1], p[2]);
    if (cellPixels[cell]++ == 0) cells.push_back(cell);
  }
  const int reachB = (tolerance.b + kCellWidth - 1) / kCellWidth * 2 + 1;
  const int reachG = (tolerance.g + kCellWidth - 1) / kCellWidth * 2 + 1;
  const int reachR = (tolerance.r + kCellWidth - 1) / kCellWidth * 2 + 1;
  if (cells.empty() || int64_t(cells.size()) * reachB * reachG * reachR > kMaxDilatedCells) return bound;

  // Most common cells first (ties by cell number); the first seven are groups
  // of their own, all others share the last group.
  std::sort(cells.begin(), cells.end(), [&](int a, int b) {
    return cellPixels[a] != cellPixels[b] ? cellPixels[a] > cellPixels[b] : a < b;
  });
  bound.groupsOfCell.assign(cellPixels.size(), 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int group = int(std::min<size_t>(i, kGroups - 1));
    const int cell = cells[i];
    bound.groupPixels[group] = uint16_t(bound.groupPixels[group] + cellPixels[cell]);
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
  bound.usable = true;
  return bound;
}

std::vector<uint8_t> PlausiblePlacements(const Region& region, int pictureWidth, int pictureHeight,
                                         const ColourBound& bound, int64_t needed) {
  const int width = region.width;
  const int columns = region.width - pictureWidth + 1;
  const int rows = region.height - pictureHeight + 1;
  std::vector<uint8_t> plausible(size_t(columns) * rows);

  // Group mask of every screen pixel.
  std::vector<uint8_t> mask(size_t(width) * region.height);
  for (size_t i = 0; i < mask.size(); ++i) {
    const uint8_t* q = &region.bgra[i * 4];
    mask[i] = bound.groupsOfCell[CellOf(q[0], q[1], q[2])];
  }

  // counts[x]: per group, the screen pixels of column x in rows y .. y + h - 1.
  std::vector<std::array<uint16_t, kGroups>> counts(static_cast<size_t>(width));
  auto addRow = [&](int row, int sign) {
    const uint8_t* m = &mask[size_t(row) * width];
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < kGroups; ++k) counts[x][k] = uint16_t(counts[x][k] + sign * kExpand[m[x]][k]);
  };
  for (int row = 0; row < pictureHeight; ++row) addRow(row, +1);

#ifdef VELMORA_SSE2
  const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound.groupPixels));
  const __m128i ones = _mm_set1_epi16(1);
  auto load = [&](int x) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts[x].data())); };
#endif
  for (int y = 0; y < rows; ++y) {
    if (y > 0) {
      addRow(y + pictureHeight - 1, +1);
      addRow(y - 1, -1);
    }
    uint8_t* out = &plausible[size_t(y) * columns];
#ifdef VELMORA_SSE2
    __m128i window = _mm_setzero_si128();
    for (int x = 0; x < pictureWidth; ++x) window = _mm_add_epi16(window, load(x));
    for (int x = 0; x < columns; ++x) {
      if (x > 0) window = _mm_sub_epi16(_mm_add_epi16(window, load(x + pictureWidth - 1)), load(x - 1));
      __m128i sum = _mm_madd_epi16(_mm_min_epi16(window, limit), ones);
      sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
      sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
      out[x] = _mm_cvtsi128_si32(sum) >= needed;
    }
#else
    std::array<int, kGroups> window{};
    for (int x = 0; x < pictureWidth; ++x)
      for (int k = 0; k < kGroups; ++k) window[k] += counts[x][k];
    for (int x = 0; x < columns; ++x) {
      if (x > 0)
        for (int k = 0; k < kGroups; ++k) window[k] += counts[x + pictureWidth - 1][k] - counts[x - 1][k];
      int64_t most = 0;
      for (int k = 0; k < kGroups; ++k) most += std::min<int>(window[k], bound.groupPixels[k]);
      out[x] = most >= needed;
    }
#endif
  }
  return plausible;
}

}  // namespace velmora::vision
