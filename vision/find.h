// Picture search over a captured screen region.
//
// A picture is searched in a BGRA region; pure magenta (255, 0, 255) picture
// pixels are transparent and never compared. For each placement with the
// picture fully inside the region, c is the number of compared pixels and m
// the number of them whose every channel differs by at most the tolerance.
//
// Candidate rule, in integers so both implementations agree to the last bit:
// the similarity is clamped to [0, 1] and scaled once to s = round(similarity
// x 1000000); a placement is a candidate when c > 0 and m x 1000000 >= s x c.
// A NaN similarity finds nothing.
//
// Overlap rule, per picture: two candidates overlap when their rectangles
// intersect (|x1 - x2| < width and |y1 - y2| < height). Candidates are taken
// in order of most matching pixels first, ties in scan order; a candidate is
// kept when it overlaps none kept before it. The kept ones are reported in
// scan order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmora::vision {

// 24-bit picture, top-down rows, 3 bytes per pixel in B, G, R order.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

// Screen capture: top-down rows of 4 bytes per pixel (B, G, R, unused).
struct Region {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> bgra;   // width * height * 4 bytes
  int originX = 0;                 // screen position of the region's top-left pixel
  int originY = 0;
};

struct Tolerance {
  uint8_t r = 0, g = 0, b = 0;
};

struct Match {
  int index = 0;  // position of the picture in the list
  int x = 0;      // screen position of the picture's top-left corner
  int y = 0;
  bool operator==(const Match&) const = default;
};

// Loads a 24-bit uncompressed BMP file (bottom-up or top-down rows, padded to 4
// bytes; bytes after the pixel rows ignored). Anything else fails with what is
// wrong and the file offset of the field at fault.
base::Result<Picture> LoadBmp(std::span<const uint8_t> file);

// "RRGGBB" in hexadecimal; anything else is treated as "000000".
Tolerance ParseTolerance(std::string_view text);

// Direction 0: rows top to bottom, left to right; 1: top to bottom, right to
// left; 2: bottom to top, left to right; 3: bottom to top, right to left; any
// other value counts as 0. Similarity is clamped to [0, 1]. Results of each
// picture in scan order, pictures in list order. An empty region or list, a
// picture larger than the region, or one without compared pixels gives no
// matches. Fast path; always equal to FindReference.
std::vector<Match> Find(const Region& region, std::span<const Picture> pictures,
                        Tolerance tolerance, double similarity, int direction);

// The brute-force reference with the same contract, for tests and benchmarks.
std::vector<Match> FindReference(const Region& region, std::span<const Picture> pictures,
                                 Tolerance tolerance, double similarity, int direction);

// "index,x,y" records joined by "|"; empty when there are none.
std::string FormatMatches(std::span<const Match> matches);

}  // namespace velmora::vision
