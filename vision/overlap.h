// Keeps, of overlapping candidates of one picture, the one with the most
// matching pixels (ties: first in scan order), as described in find.h.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::vision {

struct Candidate {
  int x = 0, y = 0;      // placement inside the region
  int64_t rank = 0;      // position in the direction's scan order
  int64_t matching = 0;
};

// Returns the kept candidates in scan order. All candidates belong to one
// picture of `width` x `height`; `columns` x `rows` is the placement range.
std::vector<Candidate> KeepBestOfOverlapping(std::vector<Candidate> candidates, int width, int height,
                                             int columns, int rows);

}  // namespace velmora::vision
