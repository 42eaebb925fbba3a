// Property: the fast search equals the brute-force reference on random scenes
// (fixed seeds): small pictures with magenta holes, planted copies with a few
// changed pixels, few colours so that near matches and ties are common, and
// random tolerance, similarity and direction.
#include <gtest/gtest.h>

#include <random>

#include "vision/find.h"

namespace velmora::vision {
namespace {

struct RandomScene {
  std::vector<uint8_t> bgra;
  Region region;
  std::vector<Picture> pictures;
  Tolerance tolerance;
  double similarity;
  int direction;
};

uint8_t Level(std::mt19937& rng, int levels) { return uint8_t(std::uniform_int_distribution<int>(0, levels - 1)(rng) * 255 / std::max(1, levels - 1)); }

struct Sizes {
  int regionWidth, regionHeight, pictureSide;
};

RandomScene MakeScene(std::mt19937& rng, Sizes sizes) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RandomScene s;
  const int levels = uniform(2, 4);  // few colour levels per channel: many exact matches
  const int width = uniform(1, sizes.regionWidth), height = uniform(1, sizes.regionHeight);
  s.bgra.resize(size_t(width) * height * 4);  // exactly the pixels: reading past them would show
  for (size_t i = 0; i < s.bgra.size(); ++i) s.bgra[i] = i % 4 == 3 ? uint8_t(uniform(0, 255)) : Level(rng, levels);

  const int count = uniform(1, 3);
  for (int k = 0; k < count; ++k) {
    Picture p;
    p.width = uniform(1, sizes.pictureSide);
    p.height = uniform(1, sizes.pictureSide);
    p.bgr.resize(size_t(p.width) * p.height * 3);
    const int holePercent = uniform(0, 3) * 25;
    for (int i = 0; i < p.width * p.height; ++i) {
      uint8_t* c = &p.bgr[size_t(i) * 3];
      if (uniform(0, 99) < holePercent) {
        c[0] = 255, c[1] = 0, c[2] = 255;
      } else {
        c[0] = Level(rng, levels), c[1] = Level(rng, levels), c[2] = Level(rng, levels);
        if (c[0] == 255 && c[1] == 0 && c[2] == 255) c[1] = 1;
      }
    }
    // Plant a few copies, some with changed pixels, some overlapping.
    for (int copies = uniform(0, 3); copies > 0 && p.width <= width && p.height <= height; --copies) {
      const int x0 = uniform(0, width - p.width), y0 = uniform(0, height - p.height);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
          if (c[0] == 255 && c[1] == 0 && c[2] == 255) continue;
          uint8_t* d = &s.bgra[(size_t(y0 + y) * width + x0 + x) * 4];
          for (int ch = 0; ch < 3; ++ch) d[ch] = uniform(0, 9) == 0 ? uint8_t(c[ch] ^ 0x11) : c[ch];
        }
    }
    s.pictures.push_back(std::move(p));
  }
  const uint8_t tolerances[] = {0, 0, 0, 1, 0x11, 0x40, 0x80, 0xFF};
  s.tolerance = {tolerances[uniform(0, 7)], tolerances[uniform(0, 7)], tolerances[uniform(0, 7)]};
  const double similarities[] = {0.0, 0.25, 0.5, 0.5, 0.6, 0.8, 0.9, 1.0};
  s.similarity = uniform(0, 3) == 0 ? std::uniform_real_distribution<double>(0, 1)(rng) : similarities[uniform(0, 7)];
  s.direction = uniform(0, 3);
  s.region = Region{width, height, s.bgra, uniform(-50, 50), uniform(-50, 50)};
  return s;
}

// Small pictures in small regions, and larger ones that exercise the tile
// edges of the colour bound and the near-the-end comparison.
TEST(FindProperty, EqualsReferenceOnRandomScenes) {
  struct Family {
    Sizes sizes;
    int iterations;
  };
  for (const Family family : {Family{{40, 30, 7}, 2500}, Family{{80, 50, 24}, 300}})
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
      std::mt19937 rng(seed);
      int withMatches = 0, withFewerThanPlacements = 0;
      for (int iteration = 0; iteration < family.iterations; ++iteration) {
        const RandomScene s = MakeScene(rng, family.sizes);
        const auto fast = Find(s.region, s.pictures, s.tolerance, s.similarity, s.direction);
        const auto reference = FindReference(s.region, s.pictures, s.tolerance, s.similarity, s.direction);
        ASSERT_EQ(fast, reference) << "seed " << seed << " iteration " << iteration << " region " << s.region.width
                                   << "x" << s.region.height << " similarity " << s.similarity << " direction "
                                   << s.direction << "\n fast      " << FormatMatches(fast) << "\n reference "
                                   << FormatMatches(reference);
        withMatches += !fast.empty();
        withFewerThanPlacements += !fast.empty() && s.similarity > 0 && s.tolerance.r < 0x40;
      }
      // The scenes must exercise matching, not only rejection.
      EXPECT_GT(withMatches, family.iterations / 5) << seed;
      EXPECT_GT(withFewerThanPlacements, family.iterations / 12) << seed;
    }
}

}  // namespace
}  // namespace velmora::vision
