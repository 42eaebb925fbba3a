// Overlap suppression in time proportional to the candidates: kept candidates
// never overlap, so a grid of picture-sized cells holds at most one kept
// candidate per cell, and any kept candidate overlapping a new one lies in
// one of the 3 x 3 cells around it.
#include "vision/overlap.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::vision {

std::vector<Candidate> KeepBestOfOverlapping(std::vector<Candidate> candidates, int width, int height,
                                             int columns, int rows) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.matching != b.matching ? a.matching > b.matching : a.rank < b.rank;
  });
  const int gridColumns = columns / width + 1;
  const int gridRows = rows / height + 1;
  std::vector<int> grid(size_t(gridColumns) * gridRows, -1);  // index into kept
  std::vector<Candidate> kept;
  for (const Candidate& c : candidates) {
    const int cx = c.x / width, cy = c.y / height;
    bool overlaps = false;
    for (int gy = std::max(0, cy - 1); gy <= std::min(gridRows - 1, cy + 1) && !overlaps; ++gy)
      for (int gx = std::max(0, cx - 1); gx <= std::min(gridColumns - 1, cx + 1); ++gx) {
        const int k = grid[size_t(gy) * gridColumns + gx];
        if (k >= 0 && std::abs(kept[k].x - c.x) < width && std::abs(kept[k].y - c.y) < height) {
          overlaps = true;
          break;
        }
      }
    if (overlaps) continue;
    grid[size_t(cy) * gridColumns + cx] = int(kept.size());
    kept.push_back(c);
  }
  std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  return kept;
}

}  // namespace velmora::vision
