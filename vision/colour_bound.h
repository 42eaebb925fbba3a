// An upper bound on a placement's matching pixels from colour counts alone,
// used to skip placements before any per-pixel work.
//
// The picture's compared pixels are split into eight colour groups (colour
// cells 8 levels wide per channel, taken in cell order into groups of about
// equal pixel count). A picture pixel of group k can only match a screen pixel
// whose cell lies within the tolerance of one of group k's cells. The picture
// is also cut into 3 x 3 tiles. Within a tile, the matching pixels of
// group k are at most the tile's pixels of group k and at most the screen
// pixels under the tile that group k could match; the sum of these minimums
// over tiles and groups bounds the placement's matching pixels from above.
// A skipped placement therefore cannot match: the search stays exact.
#pragma once

#include <cstdint>
#include <vector>

#include "vision/find.h"

namespace velmora::vision {

inline constexpr int kColourGroups = 8;

inline constexpr int kTilesPerSide = 3;

struct ColourBound {
  bool usable = false;                // false: no bound, check every placement
  std::vector<uint8_t> groupsOfCell;  // per colour cell: bit k set when group k could match it
  uint16_t groupPixels[kColourGroups] = {};  // compared pixels of each group, whole picture
  // Tile grid of 3 x 3 (tiles of small pictures may be empty): column tx
  // spans picture x in [tileX[tx], tileX[tx + 1]), row ty y in [tileY[ty],
  // tileY[ty + 1]); tilePixels[ty][tx] holds its group pixels.
  int tileX[kTilesPerSide + 1] = {};
  int tileY[kTilesPerSide + 1] = {};
  uint16_t tilePixels[kTilesPerSide][kTilesPerSide][kColourGroups] = {};
};

// Unusable when the picture has more than 32767 pixels (counts are 16-bit) or
// the tolerance is so wide that the groups would match nearly everything.
ColourBound PrepareColourBound(const Picture& picture, Tolerance tolerance);

// One byte per placement (row by row, region.width - w + 1 per row): 1 when
// the bound reaches `needed`, 0 when the placement cannot match.
std::vector<uint8_t> PlausiblePlacements(const Region& region, int pictureWidth, int pictureHeight,
                                         const ColourBound& bound, int64_t needed);

}  // namespace velmora::vision
