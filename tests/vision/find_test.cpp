// The search on hand-made scenes with the expected matches spelled out; every
// scene is also run through the reference, which must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/vision/scene.h"
#include "tools/pictures/pictures.h"
#include "vision/find.h"

namespace velmora::vision {
namespace {

using testing::Screen;
using Matches = std::vector<Match>;

// Small pictures and regions drawn with letters: '.' is magenta, other
// letters are fixed colours.
void Colour(char c, uint8_t* bgr) {
  if (c == '.') {
    bgr[0] = 255, bgr[1] = 0, bgr[2] = 255;
    return;
  }
  const int i = c - 'a';
  bgr[0] = uint8_t(40 * i + 10), bgr[1] = uint8_t(200 - 30 * i), bgr[2] = uint8_t(17 * i);
}

Picture Draw(std::initializer_list<std::string> rows) {
  Picture p;
  p.height = int(rows.size());
  p.width = int(rows.begin()->size());
  p.bgr.resize(size_t(p.width) * p.height * 3);
  int y = 0;
  for (const std::string& row : rows) {
    for (int x = 0; x < p.width; ++x) Colour(row[x], &p.bgr[(size_t(y) * p.width + x) * 3]);
    ++y;
  }
  return p;
}

Screen Paint(std::initializer_list<std::string> rows) {
  Screen s(int(rows.begin()->size()), int(rows.size()), 0, 0, 0);
  int y = 0;
  for (const std::string& row : rows) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t bgr[3];
      Colour(row[x], bgr);
      std::copy(bgr, bgr + 3, s.at(x, y));
    }
    ++y;
  }
  return s;
}

Matches Search(const Region& region, std::span<const Picture> pictures, Tolerance t, double similarity,
               int direction) {
  const Matches fast = Find(region, pictures, t, similarity, direction);
  EXPECT_EQ(fast, FindReference(region, pictures, t, similarity, direction))
      << "fast " << FormatMatches(fast) << " reference "
      << FormatMatches(FindReference(region, pictures, t, similarity, direction));
  return fast;
}

TEST(Find, TiesGoToTheFirstInEachDirectionsScanOrder) {
  // A 2 x 2 block on a 5 x 4 field of its own colour: every placement matches
  // fully, so the kept ones tile the field from the scan's starting corner.
  const Picture block = Draw({"bb", "bb"});
  const Screen field = Paint({"bbbbb", "bbbbb", "bbbbb", "bbbbb"});
  const Matches expected[4] = {
      {{0, 10, 20}, {0, 12, 20}, {0, 10, 22}, {0, 12, 22}},  // rows down, left to right
      {{0, 13, 20}, {0, 11, 20}, {0, 13, 22}, {0, 11, 22}},  // rows down, right to left
      {{0, 10, 22}, {0, 12, 22}, {0, 10, 20}, {0, 12, 20}},  // rows up, left to right
      {{0, 13, 22}, {0, 11, 22}, {0, 13, 20}, {0, 11, 20}},  // rows up, right to left
  };
  for (int direction = 0; direction < 4; ++direction)
    EXPECT_EQ(Search(field.AsRegion(10, 20), {&block, 1}, {}, 1.0, direction), expected[direction]) << direction;
}

TEST(Find, OfOverlappingCandidatesTheMostMatchingWins) {
  const Picture run = Draw({"aaaa"});
  const Screen row = Paint({"aabaaaacc"});
  // At 0.5 the placements 0..3 are all candidates (3, 3, 3 and 4 matches) and
  // overlap; only the full match at 3 stays.
  EXPECT_EQ(Search(row.AsRegion(), {&run, 1}, {}, 0.5, 0), (Matches{{0, 3, 0}}));
  // At 1.0 only the full match is a candidate anyway.
  EXPECT_EQ(Search(row.AsRegion(), {&run, 1}, {}, 1.0, 0), (Matches{{0, 3, 0}}));
  // At 0.75 the placements with 3 matches qualify too; 3 still wins.
  EXPECT_EQ(Search(row.AsRegion(), {&run, 1}, {}, 0.75, 0), (Matches{{0, 3, 0}}));
}

TEST(Find, MagentaPixelsAreNeverCompared) {
  const Picture ring = Draw({"ccc", "c.c", "ccc"});
  const Screen s = Paint({"aaaaa", "accca", "acdca", "accca"});
  EXPECT_EQ(Search(s.AsRegion(), {&ring, 1}, {}, 1.0, 0), (Matches{{0, 1, 1}}));
  // A picture of nothing but magenta compares nothing and never matches.
  const Picture hollow = Draw({"..", ".."});
  EXPECT_TRUE(Search(s.AsRegion(), {&hollow, 1}, {}, 0.0, 0).empty());
}

TEST(Find, SimilarityIsAShareOfComparedPixels) {
  // 3 compared pixels (the fourth is magenta); the screen matches 2 of them.
  const Picture p = Draw({"ab", "c."});
  const Screen s = Paint({"ab", "dd"});
  struct Case {
    double similarity;
    bool found;
  };
  // Similarity counts in whole millionths (rounded): 2 of 3 reaches 0.666666
  // but not 0.666667, nor 2/3 itself.
  for (const Case c : {Case{0.5, true}, {0.666666, true}, {0.6666664, true}, {0.666667, false},
                       {2.0 / 3.0, false}, {0.75, false}, {1.0, false}, {1.5, false}, {0.0, true}, {-2.0, true},
                       {std::nan(""), false}}) {
    const Matches found = Search(s.AsRegion(), {&p, 1}, {}, c.similarity, 0);
    EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.similarity;
  }
}

TEST(Find, ToleranceIsPerChannel) {
  Picture p = Draw({"a"});
  Screen s = Paint({"a"});
  s.at(0, 0)[0] += 3;  // blue
  s.at(0, 0)[1] -= 5;  // green
  s.at(0, 0)[2] += 9;  // red
  struct Case {
    const char* tolerance;
    bool found;
  };
  for (const Case c : {Case{"090503", true}, {"FFFFFF", true}, {"080503", false}, {"090403", false},
                       {"090502", false}, {"000000", false}, {"030509", false}})
    EXPECT_EQ(Search(s.AsRegion(), {&p, 1}, ParseTolerance(c.tolerance), 1.0, 0).size(), c.found ? 1u : 0u)
        << c.tolerance;
}

TEST(Find, NothingToSearch) {
  const Picture p = Draw({"ab"});
  const Screen s = Paint({"abab"});
  const Picture big = Draw({"ababa"});
  const Picture empty;
  Picture short_ = Draw({"ab"});
  short_.bgr.pop_back();
  EXPECT_TRUE(Search(s.AsRegion(), {}, {}, 1.0, 0).empty());
  EXPECT_TRUE(Search(s.AsRegion(), {&big, 1}, {}, 0.0, 0).empty());
  EXPECT_TRUE(Search(s.AsRegion(), {&empty, 1}, {}, 0.0, 0).empty());
  EXPECT_TRUE(Search(s.AsRegion(), {&short_, 1}, {}, 0.0, 0).empty());
  const Region none{0, 0, {}, 0, 0};
  EXPECT_TRUE(Search(none, {&p, 1}, {}, 0.0, 0).empty());
  Region truncated = s.AsRegion();
  truncated.bgra = truncated.bgra.first(truncated.bgra.size() - 1);
  EXPECT_TRUE(Search(truncated, {&p, 1}, {}, 0.0, 0).empty());
}

// ---- Arrow scenes --------------------------------------------------------------

// The arrow list of the dance search: left, up, right, down.
std::vector<Picture> Arrows() {
  std::vector<Picture> list;
  for (int number : {3, 1, 4, 2}) {
    auto p = LoadBmp(pictures::ReferenceBmp(number));
    EXPECT_TRUE(p) << p.error.what;
    list.push_back(p ? std::move(*p) : Picture{});
  }
  return list;
}

struct Placed {
  int index, x, y;
};

struct ArrowScene {
  const char* name;
  int width, height;
  std::vector<Placed> drawn;
  std::vector<Placed> expected;  // in result order
};

TEST(Find, ArrowScenes) {
  const std::vector<Picture> arrows = Arrows();
  const ArrowScene scenes[] = {
      {"left alone", 450, 50, {{0, 10, 5}}, {{0, 10, 5}}},
      {"up alone", 450, 50, {{1, 200, 0}}, {{1, 200, 0}}},
      {"right alone at the right edge", 450, 50, {{2, 413, 17}}, {{2, 413, 17}}},
      {"down alone at the bottom", 450, 50, {{3, 0, 14}}, {{3, 0, 14}}},
      {"two at the same x", 450, 80, {{1, 100, 0}, {3, 100, 40}, {1, 300, 2}, {1, 300, 44}},
       {{1, 100, 0}, {1, 300, 2}, {1, 300, 44}, {3, 100, 40}}},
      {"touching row", 450, 50, {{0, 0, 10}, {1, 33, 10}, {2, 68, 10}, {3, 105, 10}, {0, 139, 10}},
       {{0, 0, 10}, {0, 139, 10}, {1, 33, 10}, {2, 68, 10}, {3, 105, 10}}},
      {"cut by the edges", 450, 50, {{0, -5, 10}, {1, 430, 0}, {2, 100, -3}, {3, 200, 20}}, {}},
      {"nothing", 450, 50, {}, {}},
  };
  for (const ArrowScene& scene : scenes) {
    Screen s(scene.width, scene.height, 40, 16, 72);
    for (const Placed& d : scene.drawn) s.Draw(arrows[d.index], d.x, d.y);
    Matches expected;
    for (const Placed& e : scene.expected) expected.push_back({e.index, 1000 + e.x, -7 + e.y});
    EXPECT_EQ(Search(s.AsRegion(1000, -7), arrows, {}, 0.5, 0), expected) << scene.name;
  }
}

// Noise of up to +-6 on every channel of every arrow pixel: a tolerance of 6
// finds all arrows at full similarity, exact matching finds none.
TEST(Find, NoisyArrowsNeedATolerance) {
  const std::vector<Picture> arrows = Arrows();
  Screen s(450, 50, 40, 16, 72);
  for (int i = 0; i < 4; ++i) s.Draw(arrows[i], 20 + 100 * i, 3 * i);
  uint32_t seed = 12345;
  for (size_t i = 0; i < s.bgra.size(); i += 4) {
    const bool stage = s.bgra[i] == 72 && s.bgra[i + 1] == 16 && s.bgra[i + 2] == 40;
    for (size_t c = i; c < i + 3 && !stage; ++c) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int(seed >> 16) % 13 - 6;
      s.bgra[c] = uint8_t(std::clamp(int(s.bgra[c]) + noise, 0, 255));
    }
  }
  const Matches all = {{0, 20, 0}, {1, 120, 3}, {2, 220, 6}, {3, 320, 9}};
  EXPECT_EQ(Search(s.AsRegion(), arrows, ParseTolerance("060606"), 1.0, 0), all);
  EXPECT_EQ(Search(s.AsRegion(), arrows, ParseTolerance("060606"), 0.5, 2), all);
  EXPECT_TRUE(Search(s.AsRegion(), arrows, ParseTolerance("000000"), 0.5, 0).empty());
  EXPECT_TRUE(Search(s.AsRegion(), arrows, ParseTolerance("050505"), 1.0, 0).empty());
}

TEST(Find, OneChangedPixelFailsOnlyFullSimilarity) {
  const std::vector<Picture> arrows = Arrows();
  Screen s(450, 50, 40, 16, 72);
  s.Draw(arrows[1], 50, 5);
  s.at(50 + 17, 5 + 20)[0] ^= 1;  // inside the up arrow
  EXPECT_TRUE(Search(s.AsRegion(), arrows, {}, 1.0, 0).empty());
  EXPECT_EQ(Search(s.AsRegion(), arrows, {}, 0.5, 0), (Matches{{1, 50, 5}}));
  EXPECT_EQ(Search(s.AsRegion(), arrows, {}, 0.99, 3), (Matches{{1, 50, 5}}));
}

}  // namespace
}  // namespace velmora::vision
