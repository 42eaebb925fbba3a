// The brute-force search: every placement, every pixel, no shortcuts. It is
// the definition the fast search is tested and measured against.
#include <algorithm>
#include <cstdlib>

#include "vision/find.h"
#include "vision/threshold.h"

namespace velmora::vision {
namespace {

// The same fields as overlap.h's Candidate, kept local to this file.
struct Candidate {
  int x, y;       // placement inside the region
  int64_t rank;   // position in the scan order of the direction
  int64_t matching;
};

bool Within(uint8_t a, uint8_t b, uint8_t tolerance) { return std::abs(int(a) - int(b)) <= tolerance; }

}  // namespace

std::vector<Match> FindReference(const Region& region, std::span<const Picture> pictures,
                                 Tolerance tolerance, double similarity, int direction) {
  std::vector<Match> result;
  // Scaled once; -1 for NaN makes IsCandidate false at every placement, so nothing is found.
  const int64_t scaled = ScaleSimilarity(similarity);
  // A region whose buffer is shorter than width x height x 4 bytes gives no matches.
  if (region.width <= 0 || region.height <= 0 ||
      uint64_t(region.bgra.size()) < uint64_t(region.width) * uint64_t(region.height) * 4)
    return result;
  for (size_t index = 0; index < pictures.size(); ++index) {
    const Picture& picture = pictures[index];
    const int w = picture.width, h = picture.height;
    // Pictures that are empty, larger than the region or short of pixel bytes are skipped; the
    // others keep their list index.
    if (w <= 0 || h <= 0 || w > region.width || h > region.height ||
        uint64_t(picture.bgr.size()) < uint64_t(w) * uint64_t(h) * 3)
      continue;
    // These are the placements with the picture fully inside. A 10-wide region and a 3-wide
    // picture give 8 columns, x from 0 to 7.
    const int columns = region.width - w + 1, rows = region.height - h + 1;
    std::vector<Candidate> candidates;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        int64_t compared = 0, matching = 0;
        for (int py = 0; py < h; ++py)
          for (int px = 0; px < w; ++px) {
            const uint8_t* p = &picture.bgr[(size_t(py) * w + px) * 3];
            if (IsTransparent(p)) continue;
            const uint8_t* q = &region.bgra[(size_t(y + py) * region.width + (x + px)) * 4];
            ++compared;
            if (Within(p[0], q[0], tolerance.b) && Within(p[1], q[1], tolerance.g) && Within(p[2], q[2], tolerance.r))
              ++matching;
          }
        // A placement with no compared pixels is never a candidate.
        if (IsCandidate(matching, compared, scaled))
          candidates.push_back({x, y, ScanRank(x, y, columns, rows, direction), matching});
      }
    // Most matching pixels first, ties by scan rank, the order the overlap rule takes them in.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.matching != b.matching ? a.matching > b.matching : a.rank < b.rank;
    });
    std::vector<Candidate> kept;
    // Each candidate is tested against every kept one; a kept one always comes earlier in that
    // order.
    for (const Candidate& c : candidates) {
      const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
        return std::abs(k.x - c.x) < w && std::abs(k.y - c.y) < h;
      });
      if (!overlaps) kept.push_back(c);
    }
    std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    // Region positions become screen positions by adding the region's origin.
    for (const Candidate& k : kept) result.push_back({int(index), region.originX + k.x, region.originY + k.y});
  }
  return result;
}

}  // namespace velmora::vision
