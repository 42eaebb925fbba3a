// The fast picture search: a colour-count bound skips most placements, the
// rest are compared four pixels at a time and abandoned as soon as they can
// no longer reach the needed number of matching pixels. Exact: the result is
// the brute-force reference's on every input.
#include <algorithm>

#include "vision/colour_bound.h"
#include "vision/find.h"
#include "vision/overlap.h"
#include "vision/pixel_chunks.h"
#include "vision/threshold.h"

namespace velmora::vision {
namespace {

void FindOne(const Region& region, const Picture& picture, int index, Tolerance tolerance,
             int64_t scaledSimilarity, int direction, std::vector<Match>& result) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || w > region.width || h > region.height ||
      uint64_t(picture.bgr.size()) < uint64_t(w) * uint64_t(h) * 3)
    return;
  const int64_t stride = int64_t(region.width) * 4;
  const ChunkedPicture chunked = ChunkPicture(picture, stride);
  if (chunked.compared == 0) return;
  const int64_t needed = NeededMatches(chunked.compared, scaledSimilarity);
  const int64_t allowedMismatches = chunked.compared - needed;
  const int columns = region.width - w + 1, rows = region.height - h + 1;

  std::vector<uint8_t> plausible;
  // The bound's table keeps h + 1 rows of 16 bytes per region column; skip it
  // for very tall pictures rather than hold tens of megabytes.
  constexpr uint64_t kMaxBoundTableCells = uint64_t(1) << 22;
  if (needed > 0 && uint64_t(h + 1) * uint64_t(region.width + 1) <= kMaxBoundTableCells) {
    const ColourBound bound = PrepareColourBound(picture, tolerance);
    if (bound.usable) plausible = PlausiblePlacements(region, w, h, bound, needed);
  }

  const int64_t regionBytes = stride * region.height;
  const uint8_t* pixels = region.bgra.data();
  std::vector<Candidate> candidates;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* plausibleRow = plausible.empty() ? nullptr : &plausible[size_t(y) * columns];
    for (int x = 0; x < columns; ++x) {
      if (plausibleRow && !plausibleRow[x]) continue;
      const int64_t origin = y * stride + int64_t(x) * 4;
      const int64_t mismatches =
          origin + chunked.readExtent <= regionBytes
              ? CountMismatches(pixels + origin, chunked, tolerance, allowedMismatches)
              : CountMismatchesNearEnd(pixels + origin, chunked, tolerance, allowedMismatches);
      if (mismatches > allowedMismatches) continue;
      candidates.push_back({x, y, ScanRank(x, y, columns, rows, direction), chunked.compared - mismatches});
    }
  }
  for (const Candidate& c : KeepBestOfOverlapping(std::move(candidates), w, h, columns, rows))
    result.push_back({index, region.originX + c.x, region.originY + c.y});
}

}  // namespace

std::vector<Match> Find(const Region& region, std::span<const Picture> pictures, Tolerance tolerance,
                        double similarity, int direction) {
  std::vector<Match> result;
  const int64_t scaled = ScaleSimilarity(similarity);
  if (scaled < 0 || region.width <= 0 || region.height <= 0 ||
      uint64_t(region.bgra.size()) < uint64_t(region.width) * uint64_t(region.height) * 4)
    return result;
  for (size_t i = 0; i < pictures.size(); ++i)
    FindOne(region, pictures[i], int(i), tolerance, scaled, direction, result);
  return result;
}

}  // namespace velmora::vision
