// Chunking of a picture's compared pixels and the SSE2 comparison of a placement.
#include "vision/pixel_chunks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vision/threshold.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Defined when SSE2 instructions may be used; without it CountMismatches falls back to the
// pixel-by-pixel count.
#define VELMORA_SSE2 1
#endif

namespace velmora::vision {
namespace {

// The screen pixel is BGRA and the picture colour BGR, so byte 0 is checked against b, byte 1
// against g and byte 2 against r; the fourth screen byte plays no part.
bool PixelWithin(const uint8_t* screen, const uint8_t* colour, Tolerance t) {
  return std::abs(int(screen[0]) - colour[0]) <= t.b && std::abs(int(screen[1]) - colour[1]) <= t.g &&
         std::abs(int(screen[2]) - colour[2]) <= t.r;
}

}  // namespace

// A chunk starts at each compared pixel not yet covered and spans it and the next three.
// Transparent pixels inside it and lanes past the row's end keep zero lanes. A row of six opaque
// pixels gives chunks at x 0 and 4, the second with two lanes. Offsets use the region's stride, so
// one list serves every placement in that region.
ChunkedPicture ChunkPicture(const Picture& picture, int64_t stride) {
  ChunkedPicture out;
  for (int y = 0; y < picture.height; ++y) {
    int x = 0;
    while (x < picture.width) {
      const uint8_t* p = &picture.bgr[(size_t(y) * picture.width + x) * 3];
      if (IsTransparent(p)) {
        ++x;
        continue;
      }
      PixelChunk chunk{};
      chunk.offset = int64_t(y) * stride + int64_t(x) * 4;
      for (int lane = 0; lane < 4 && x + lane < picture.width; ++lane) {
        const uint8_t* q = p + lane * 3;
        if (IsTransparent(q)) continue;
        std::memcpy(chunk.colour + lane * 4, q, 3);
        chunk.colour[lane * 4 + 3] = 0xFF;
        std::memset(chunk.lanes + lane * 4, 0xFF, 4);
        ++out.compared;
      }
      // Each chunk is loaded as 16 bytes even when its last lanes are unused, so the extent counts
      // the whole load.
      out.readExtent = std::max(out.readExtent, chunk.offset + 16);
      out.chunks.push_back(chunk);
      x += 4;
    }
  }
  return out;
}

int64_t CountMismatchesNearEnd(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                               int64_t allowedMismatches) {
  int64_t mismatches = 0;
  for (const PixelChunk& chunk : picture.chunks) {
    for (int lane = 0; lane < 4; ++lane) {
      if (!chunk.lanes[lane * 4]) continue;
      if (!PixelWithin(origin + chunk.offset + lane * 4, chunk.colour + lane * 4, tolerance)) ++mismatches;
    }
    // Checked once per chunk, so the count can pass the allowance by up to four before it is
    // reported as allowedMismatches + 1.
    if (mismatches > allowedMismatches) return allowedMismatches + 1;
  }
  return mismatches;
}

#ifdef VELMORA_SSE2
namespace {

// Mismatches are counted per lane in an SSE2 register (a failing pixel adds
// 1 to its lane) and added up every few chunks to check the allowance.
constexpr size_t kChunksPerCheck = 4;

// Sums the four 32-bit lanes: the first shuffle adds the swapped halves, the second adds
// neighbours, leaving the total in lane 0.
int Total(__m128i lanes) {
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(lanes);
}

template <typename PixelOk>
int64_t CountWith(const uint8_t* origin, const ChunkedPicture& picture, int64_t allowedMismatches,
                  PixelOk pixelOk) {
  const PixelChunk* chunk = picture.chunks.data();
  const PixelChunk* end = chunk + picture.chunks.size();
  __m128i missed = _mm_setzero_si128();
  while (chunk != end) {
    const PixelChunk* stop = chunk + std::min<size_t>(kChunksPerCheck, size_t(end - chunk));
    for (; chunk != stop; ++chunk) {
      const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(origin + chunk->offset));
      const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk->colour));
      const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk->lanes));
      // pixelOk is all ones for a matching pixel; andnot leaves all ones, which is -1, only for a
      // failing compared pixel, so the subtraction adds 1 to that lane.
      missed = _mm_sub_epi32(missed, _mm_andnot_si128(pixelOk(screen, colour), lanes));
    }
    if (Total(missed) > allowedMismatches) return allowedMismatches + 1;
  }
  return Total(missed);
}

}  // namespace

int64_t CountMismatches(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                        int64_t allowedMismatches) {
  // The screen's unused fourth byte is forced to 0xFF, like the picture's.
  const __m128i unused = _mm_set1_epi32(int(0xFF000000u));
  // With zero tolerance, each whole 32-bit pixel must equal the colour.
  if (tolerance.r == 0 && tolerance.g == 0 && tolerance.b == 0)
    return CountWith(origin, picture, allowedMismatches, [&](__m128i screen, __m128i colour) {
      return _mm_cmpeq_epi32(_mm_or_si128(screen, unused), colour);
    });
  // Per byte: |screen - picture| > tolerance  <=>  saturating (|diff| - tolerance) != 0.
  const __m128i limit = _mm_set1_epi32(int(0xFF000000u | uint32_t(tolerance.r) << 16 |
                                           uint32_t(tolerance.g) << 8 | tolerance.b));
  const __m128i zero = _mm_setzero_si128();
  return CountWith(origin, picture, allowedMismatches, [&](__m128i screen, __m128i colour) {
    const __m128i diff = _mm_or_si128(_mm_subs_epu8(screen, colour), _mm_subs_epu8(colour, screen));
    // The fourth byte of limit is 0xFF, so the unused byte's difference saturates to zero and
    // never fails a pixel. With tolerance 10, screen 100 against picture 90 gives 10 - 10 = 0, a
    // match; 101 gives 1, a mismatch.
    return _mm_cmpeq_epi32(_mm_subs_epu8(diff, limit), zero);
  });
}

#else

// Without SSE2 the same count is made pixel by pixel.
int64_t CountMismatches(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                        int64_t allowedMismatches) {
  return CountMismatchesNearEnd(origin, picture, tolerance, allowedMismatches);
}

#endif

}  // namespace velmora::vision
