// A picture's compared pixels in groups of four horizontal neighbours, so a
// placement is checked four pixels per SSE2 step.
#pragma once

#include <cstdint>
#include <vector>

#include "vision/find.h"

namespace velmora::vision {

// Chunks are kept in a vector on the heap, which a 32-bit Windows aligns to 8
// bytes only: they are read with unaligned loads.
struct PixelChunk {
  uint8_t colour[16];  // four BGRA pixels, the unused byte 0xFF
  uint8_t lanes[16];   // 0xFF in the four bytes of each compared pixel, else 0
  int64_t offset;                  // byte offset of the first lane from the placement's top-left pixel
};

struct ChunkedPicture {
  std::vector<PixelChunk> chunks;
  int64_t compared = 0;     // number of non-magenta pixels
  int64_t readExtent = 0;   // bytes read past a placement's top-left pixel, at most
};

// `stride` is the region's row length in bytes.
ChunkedPicture ChunkPicture(const Picture& picture, int64_t stride);

// Counts mismatching pixels of the placement at `origin`, giving up as soon as
// the count exceeds `allowedMismatches`. Reads `readExtent` bytes from `origin`.
// Returns the count, or allowedMismatches + 1 when it gave up.
int64_t CountMismatches(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                        int64_t allowedMismatches);

// The same count for a placement near the end of the region, where whole
// chunks cannot be read: pixel by pixel, only the compared pixels touched.
int64_t CountMismatchesNearEnd(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                               int64_t allowedMismatches);

}  // namespace velmora::vision
