// The rules the fast search and the reference share so both decide every
// placement alike: which picture pixels are compared, the integer form of
// "at least similarity x compared pixels match", and the scan order.
#pragma once

#include <cmath>
#include <cstdint>

namespace velmora::vision {

// Pure magenta (255, 0, 255) picture pixels are transparent: never compared.
inline bool IsTransparent(const uint8_t* bgr) { return bgr[0] == 255 && bgr[1] == 0 && bgr[2] == 255; }

inline constexpr int64_t kSimilarityScale = 1000000;

// Similarity in millionths, clamped to [0, 1]; -1 for NaN (nothing matches).
inline int64_t ScaleSimilarity(double similarity) {
  if (std::isnan(similarity)) return -1;
  if (similarity <= 0) return 0;
  if (similarity >= 1) return kSimilarityScale;
  return std::llround(similarity * double(kSimilarityScale));
}

inline bool IsCandidate(int64_t matching, int64_t compared, int64_t scaledSimilarity) {
  return compared > 0 && scaledSimilarity >= 0 && matching * kSimilarityScale >= scaledSimilarity * compared;
}

// The fewest matching pixels that make a candidate out of `compared` pixels.
inline int64_t NeededMatches(int64_t compared, int64_t scaledSimilarity) {
  return (scaledSimilarity * compared + kSimilarityScale - 1) / kSimilarityScale;
}

// The position of placement (x, y) of a `columns` x `rows` range in the scan
// order of `direction` (find.h): 0 rows top to bottom, left to right within a
// row; 1 right to left; 2 bottom to top; 3 both.
inline int64_t ScanRank(int x, int y, int columns, int rows, int direction) {
  const bool rightToLeft = direction == 1 || direction == 3;
  const bool bottomToTop = direction == 2 || direction == 3;
  const int64_t row = bottomToTop ? rows - 1 - y : y;
  const int64_t column = rightToLeft ? columns - 1 - x : x;
  return row * columns + column;
}

}  // namespace velmora::vision
