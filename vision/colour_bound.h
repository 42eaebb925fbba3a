// An upper bound on a placement's matching pixels from colour counts alone,
// used to skip placements before any per-pixel work.
//
// The picture's compared pixels are split into up to eight colour groups (the
// seven most common colour cells, 8 levels wide per channel, and the rest). A
// picture pixel of group k can only match a screen pixel whose colour cell
// lies within the tolerance of one of group k's cells. So a placement has at
// most  sum over k of min(pixels of group k, screen pixels in the placement's
// rectangle that group k could match)  matching pixels. The bound is exact in
// the sense that it never undercounts: a skipped placement cannot match.
#pragma once

#include <cstdint>
#include <vector>

#include "vision/find.h"

namespace velmora::vision {

struct ColourBound {
  bool usable = false;              // false: no bound, check every placement
  std::vector<uint8_t> groupsOfCell;  // per colour cell: bit k set when group k could match it
  uint16_t groupPixels[8] = {};     // compared pixels of each group
};

// Unusable when the picture has more than 32767 pixels (the window counts are
// 16-bit) or the tolerance is so wide that every group would match everything.
ColourBound PrepareColourBound(const Picture& picture, Tolerance tolerance);

// One byte per placement (row by row, region.width - w + 1 per row): 1 when
// the bound reaches `needed`, 0 when the placement cannot match.
std::vector<uint8_t> PlausiblePlacements(const Region& region, int pictureWidth, int pictureHeight,
                                         const ColourBound& bound, int64_t needed);

}  // namespace velmora::vision
