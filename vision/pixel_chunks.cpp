// Chunking of a picture's compared pixels and the SSE2 comparison of a placement.
#include "vision/pixel_chunks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_SSE2 1
#endif

namespace velmora::vision {
namespace {

constexpr uint8_t kBitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

bool IsTransparent(const uint8_t* bgr) { return bgr[0] == 255 && bgr[1] == 0 && bgr[2] == 255; }

bool PixelWithin(const uint8_t* screen, const uint8_t* colour, Tolerance t) {
  return std::abs(int(screen[0]) - colour[0]) <= t.b && std::abs(int(screen[1]) - colour[1]) <= t.g &&
         std::abs(int(screen[2]) - colour[2]) <= t.r;
}

}  // namespace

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
        chunk.lanes |= 1u << lane;
        ++out.compared;
      }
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
      if (!(chunk.lanes >> lane & 1)) continue;
      if (!PixelWithin(origin + chunk.offset + lane * 4, chunk.colour + lane * 4, tolerance)) ++mismatches;
    }
    if (mismatches > allowedMismatches) return allowedMismatches + 1;
  }
  return mismatches;
}

#ifdef VELMORA_SSE2

int64_t CountMismatches(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                        int64_t allowedMismatches) {
  // Per byte: |screen - picture| > tolerance  <=>  saturating (|diff| - tolerance) != 0.
  // The unused fourth byte has tolerance 255, so it never fails.
  const __m128i limit = _mm_set1_epi32(int(0xFF000000u | uint32_t(tolerance.r) << 16 |
                                           uint32_t(tolerance.g) << 8 | tolerance.b));
  const __m128i zero = _mm_setzero_si128();
  int64_t mismatches = 0;
  for (const PixelChunk& chunk : picture.chunks) {
    const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(origin + chunk.offset));
    const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.colour));
    const __m128i diff = _mm_or_si128(_mm_subs_epu8(screen, colour), _mm_subs_epu8(colour, screen));
    const __m128i over = _mm_subs_epu8(diff, limit);
    const __m128i pixelOk = _mm_cmpeq_epi32(over, zero);
    const uint32_t ok = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(pixelOk)));
    mismatches += kBitCount[~ok & chunk.lanes];
    if (mismatches > allowedMismatches) return allowedMismatches + 1;
  }
  return mismatches;
}

#else

int64_t CountMismatches(const uint8_t* origin, const ChunkedPicture& picture, Tolerance tolerance,
                        int64_t allowedMismatches) {
  return CountMismatchesNearEnd(origin, picture, tolerance, allowedMismatches);
}

#endif

}  // namespace velmora::vision
