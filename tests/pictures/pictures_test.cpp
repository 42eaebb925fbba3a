// The reference pictures: exact file layout, what the pixels show, and that
// the search tells the four arrows apart on the dance stage.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <utility>

#include "base/bytes.h"
#include "tests/vision/scene.h"
#include "tools/pictures/bmp_file.h"
#include "tools/pictures/pictures.h"
#include "vision/find.h"

namespace velmora {
namespace {

using vision::Picture;
using vision::testing::Screen;

// A failed load is recorded as a non-fatal failure and gives an empty picture, so the loops that
// call this keep checking the other numbers.
Picture Decode(int number) {
  auto p = vision::LoadBmp(pictures::ReferenceBmp(number));
  EXPECT_TRUE(p) << number << ": " << p.error.what;
  return p ? std::move(*p) : Picture{};
}

bool IsMagenta(const Picture& p, int x, int y) {
  // Decoded pixels are 3 bytes each in blue, green, red order, with rows packed and no padding, so
  // magenta is 255, 0, 255.
  const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
  return c[0] == 255 && c[1] == 0 && c[2] == 255;
}

// The expected size of each reference file; there is no picture 7.
struct Layout {
  int number, width, height;
  size_t length;
};
// Each length is 54 header bytes, the padded rows and 14 trailing zero bytes. Picture 1 is 35
// wide: 105 bytes padded to 108, times 36 rows is 3888, and adding 54 and 14 gives 3956.
constexpr Layout kLayouts[] = {{1, 35, 36, 3956}, {2, 34, 36, 3812}, {3, 33, 30, 3068}, {4, 37, 33, 3764},
                               {5, 97, 20, 5908}, {6, 25, 18, 1436}, {8, 16, 14, 740}};

TEST(Pictures, FileLayoutAndHeaders) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.number);
    const std::vector<uint8_t> b = pictures::ReferenceBmp(l.number);
    ASSERT_EQ(b.size(), l.length);
    // Rows are padded to a multiple of 4 bytes: (105 + 3) & ~3 = 108.
    const uint32_t rowBytes = (uint32_t(l.width) * 3 + 3) & ~3u;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // bfSize leaves out the 14 trailing bytes: 3956 - 14 = 3942 for picture 1.
    EXPECT_EQ(base::U32At(b, 2), l.length - 14);  // bfSize
    EXPECT_EQ(base::U32At(b, 6), 0u);             // reserved words
    EXPECT_EQ(base::U32At(b, 10), 54u);           // bfOffBits
    EXPECT_EQ(base::U32At(b, 14), 40u);           // biSize
    EXPECT_EQ(int32_t(base::U32At(b, 18)), l.width);
    EXPECT_EQ(int32_t(base::U32At(b, 22)), l.height);  // positive: bottom-up
    EXPECT_EQ(base::U16At(b, 26), 1);
    EXPECT_EQ(base::U16At(b, 28), 24);
    EXPECT_EQ(base::U32At(b, 30), 0u);  // BI_RGB
    EXPECT_EQ(base::U32At(b, 34), rowBytes * uint32_t(l.height));
    for (size_t at : {38u, 42u, 46u, 50u}) EXPECT_EQ(base::U32At(b, at), 0u) << "resolution / colour table field at " << at;
    // The 14 bytes past bfSize must all be zero.
    for (size_t i = l.length - 14; i < l.length; ++i) EXPECT_EQ(b[i], 0) << "trailing byte " << i;
    // Row padding bytes are zero.
    for (int row = 0; row < l.height; ++row)
      for (uint32_t i = uint32_t(l.width) * 3; i < rowBytes; ++i) EXPECT_EQ(b[54 + row * rowBytes + i], 0);
    // The search's own reader must accept the file and give the size from its header.
    const Picture p = Decode(l.number);
    EXPECT_EQ(p.width, l.width);
    EXPECT_EQ(p.height, l.height);
  }
}

// The BMP writer keeps every pixel in place through each row padding
// (widths 1 to 4), as the search's own reader reads it back; a pixel set
// outside the canvas lands nowhere.
TEST(BmpFile, EveryPixelReadsBackInPlace) {
  constexpr int kHeight = 3;
  // Widths 1 to 4 give rows of 3, 6, 9 and 12 bytes, padded by 1, 2, 3 and 0 bytes.
  for (int width = 1; width <= 4; ++width) {
    SCOPED_TRACE(width);
    // Every pixel gets a distinct colour, so a pixel moved elsewhere would be noticed: the blue
    // part, 30 + 4y + x, differs for each x below 4 and y below 3.
    auto colour = [](int x, int y) { return pictures::Rgb{uint8_t(10 + x), uint8_t(20 + y), uint8_t(30 + 4 * y + x)}; };
    pictures::Canvas canvas(width, kHeight, {0, 0, 0});
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x) canvas.at(x, y) = colour(x, y);
    canvas.Set(width, 0, {255, 255, 255});  // would be (0, 1) without the check
    canvas.Set(-1, 1, {255, 255, 255});     // would be (width - 1, 0)
    const std::vector<uint8_t> file = pictures::EncodeBmp(canvas);
    // The file is exactly the 54-byte header plus the padded rows, so this writer adds no trailing
    // bytes.
    EXPECT_EQ(file.size(), 54 + pictures::BmpRowBytes(width) * kHeight);
    EXPECT_EQ(pictures::BmpRowBytes(width) % 4, 0u);
    const auto read = vision::LoadBmp(file);
    ASSERT_TRUE(read) << read.error.what;
    ASSERT_EQ(read->width, width);
    ASSERT_EQ(read->height, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* bgr = &read->bgr[(size_t(y) * width + x) * 3];
        const pictures::Rgb c = colour(x, y);
        // The reader gives blue, green, red while the canvas colour is red, green, blue, so the
        // bytes are swapped before comparing.
        EXPECT_EQ((std::array<uint8_t, 3>{bgr[2], bgr[1], bgr[0]}), (std::array<uint8_t, 3>{c.r, c.g, c.b}))
            << x << ", " << y;
      }
  }
}

TEST(Pictures, NumbersWithoutPictureAreEmpty) {
  // Numbers without a picture give an empty file rather than a failure.
  for (int number : {-1, 0, 7, 9, 100}) EXPECT_TRUE(pictures::ReferenceBmp(number).empty()) << number;
}

// Arrows: magenta background reaching every corner, about half the picture;
// no magenta enclosed by the arrow; arrow pixels bluish or grey-white.
TEST(Pictures, ArrowsAreCutOutOnMagenta) {
  for (int number : {1, 2, 3, 4}) {
    SCOPED_TRACE(number);
    const Picture p = Decode(number);
    const int w = p.width, h = p.height;
    // All four corners must be background.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_TRUE(IsMagenta(p, x, y));

    // Flood the background from the border: every magenta pixel must be reached.
    std::vector<uint8_t> reached(size_t(w) * h);
    std::deque<std::pair<int, int>> open;
    // Every border pixel seeds the flood, which spreads to the four neighbours. Out-of-range and
    // non-magenta entries are dropped when they are taken from the queue, not when they are added.
    for (int x = 0; x < w; ++x) open.insert(open.end(), {{x, 0}, {x, h - 1}});
    for (int y = 0; y < h; ++y) open.insert(open.end(), {{0, y}, {w - 1, y}});
    int background = 0;
    while (!open.empty()) {
      auto [x, y] = open.front();
      open.pop_front();
      if (x < 0 || y < 0 || x >= w || y >= h || reached[size_t(y) * w + x] || !IsMagenta(p, x, y)) continue;
      reached[size_t(y) * w + x] = 1;
      ++background;
      open.insert(open.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    int magenta = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (IsMagenta(p, x, y)) {
          ++magenta;
          continue;
        }
        const uint8_t* c = &p.bgr[(size_t(y) * w + x) * 3];
        // A non-magenta pixel must have blue at least as high as red and at least 200, which both
        // bluish and grey-white pixels meet.
        EXPECT_GE(c[0], c[2]) << "arrow pixel not bluish at " << x << "," << y;
        EXPECT_GE(c[0], 200) << x << "," << y;
      }
    // Equal counts mean that the arrow cuts off no magenta pixel from the border.
    EXPECT_EQ(background, magenta) << "magenta enclosed by the arrow";
    // The background must cover between 35 and 65 percent of the picture.
    EXPECT_GT(background * 100, 35 * w * h);
    EXPECT_LT(background * 100, 65 * w * h);
  }
}

TEST(Pictures, ButtonsAreNavyOnWhiteOutlineWithoutMagenta) {
  for (int number : {5, 6}) {
    SCOPED_TRACE(number);
    const Picture p = Decode(number);
    int navy = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        EXPECT_FALSE(IsMagenta(p, x, y)) << x << "," << y;
        const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
        // Navy ink is blue 96, green 41, red 0, in stored order.
        if (!(c[0] == 96 && c[1] == 41 && c[2] == 0)) continue;
        ++navy;
        // Ink never touches the face directly: only ink or the white outline around it.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // Neighbours off the picture are skipped, so ink may reach the edge.
            if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
            const uint8_t* n = &p.bgr[(size_t(ny) * p.width + nx) * 3];
            const bool ink = n[0] == 96 && n[1] == 41 && n[2] == 0;
            const bool white = n[0] == 255 && n[1] == 255 && n[2] == 255;
            EXPECT_TRUE(ink || white) << nx << "," << ny;
          }
      }
    // Ink must cover more than a tenth of the picture; integer division rounds the bound down.
    EXPECT_GT(navy, p.width * p.height / 10);
  }
}

TEST(Pictures, CloseMarkIsWhiteWithGreyEdgeOnMagenta) {
  const Picture p = Decode(8);
  int white = 0, grey = 0, magenta = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
      if (IsMagenta(p, x, y))
        ++magenta;
      else if (c[0] == 255 && c[1] == 255 && c[2] == 255)
        ++white;
      else
        ++grey;
    }
  // Picture 8 is 16 by 14. The four corners and the middles of the top and left edges are
  // background.
  for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 13}, {15, 13}, {7, 0}, {0, 6}}) EXPECT_TRUE(IsMagenta(p, x, y));
  EXPECT_TRUE(!IsMagenta(p, 7, 6) && !IsMagenta(p, 2, 2) && !IsMagenta(p, 13, 2));  // centre and both diagonals
  EXPECT_GT(white, 20);
  EXPECT_GT(grey, 10);
  // Magenta must cover more than a third of the picture.
  EXPECT_GT(magenta, p.width * p.height / 3);
}

// ---- The arrows under the search, as the arrow loop uses it ----------------

// List order of the arrow search: left, up, right, down.
constexpr int kListOrder[] = {3, 1, 4, 2};

// Match indices refer to this list, so index 0 is picture 3 and index 1 is picture 1.
std::vector<Picture> ArrowList() {
  std::vector<Picture> list;
  for (int number : kListOrder) list.push_back(Decode(number));
  return list;
}

struct Stage {
  uint8_t r, g, b;
};
// Stage colours: black, two dark tints and a grey.
constexpr Stage kStages[] = {{0, 0, 0}, {40, 16, 72}, {12, 24, 60}, {90, 90, 110}};

std::vector<vision::Match> SearchStrip(const Screen& s, std::span<const Picture> list) {
  // The strip is placed at 200, 510 on the screen, so matches come back in screen coordinates. The
  // plain reference search must give the same matches in the same order.
  const auto found = vision::Find(s.AsRegion(200, 510), list, vision::Tolerance{}, 0.5, 0);
  EXPECT_EQ(found, vision::FindReference(s.AsRegion(200, 510), list, vision::Tolerance{}, 0.5, 0));
  return found;
}

TEST(PicturesUnderSearch, EachArrowAloneIsFoundAtItsPlace) {
  const std::vector<Picture> list = ArrowList();
  for (const Stage& stage : kStages)
    for (int index = 0; index < 4; ++index) {
      Screen s(450, 50, stage.r, stage.g, stage.b);
      // Drawn at 117, 9 in the strip, the match is expected at 317, 519.
      s.Draw(list[index], 117, 9);
      EXPECT_EQ(SearchStrip(s, list), (std::vector<vision::Match>{{index, 200 + 117, 510 + 9}}))
          << "arrow " << index << " on stage " << int(stage.r) << "," << int(stage.g) << "," << int(stage.b);
    }
}

TEST(PicturesUnderSearch, MixedRowGivesEveryArrowOnce) {
  const std::vector<Picture> list = ArrowList();
  // Indices and places of a dance row: gaps, two arrows touching, repeats.
  const int rowIndex[] = {1, 3, 0, 2, 2, 1, 0, 3, 1};
  for (const Stage& stage : kStages) {
    Screen s(450, 50, stage.r, stage.g, stage.b);
    std::vector<vision::Match> expected;
    // Arrows start at x 4 and sit 10 apart, except that the arrows at positions 2 and 3 touch.
    int x = 4;
    for (int i = 0; i < 9; ++i) {
      const int index = rowIndex[i];
      // y keeps each arrow inside the 50-row strip. For a 36-high arrow the modulus is 15, so
      // position 8 sits at 40 % 15 = 10.
      const int y = (i * 5) % (51 - list[index].height);
      s.Draw(list[index], x, y);
      expected.push_back({index, 200 + x, 510 + y});
      x += list[index].width + (i == 2 ? 0 : 10);
    }
    auto byScan = [](const vision::Match& a, const vision::Match& b) {
      return a.index != b.index ? a.index < b.index : (a.y != b.y ? a.y < b.y : a.x < b.x);
    };
    // Expected matches are put in the order the search returns them: by list index, then row, then
    // column.
    std::sort(expected.begin(), expected.end(), byScan);
    EXPECT_EQ(SearchStrip(s, list), expected);
  }
}

// An arrow must not be taken for any other arrow, wherever it slides along a
// row of the others (touching, spaced, at different heights).
TEST(PicturesUnderSearch, NoArrowMatchesARowOfTheOthers) {
  const std::vector<Picture> list = ArrowList();
  for (int wanted = 0; wanted < 4; ++wanted)
    for (int spacing : {0, 3, 17}) {
      Screen s(450, 50, 40, 16, 72);
      int x = 0, i = 0;
      while (true) {
        // i % 3 adds 1 to 3 to wanted, so the row uses only the other three arrows, in turn.
        const int index = (wanted + 1 + i % 3) % 4;
        // The row stops at the first arrow that would cross the 450-pixel width.
        if (x + list[index].width > 450) break;
        s.Draw(list[index], x, (i * 7) % (51 - list[index].height));
        x += list[index].width + spacing;
        ++i;
      }
      // The search gets only the wanted arrow, so any match would be a false one.
      const std::span<const Picture> only(&list[wanted], 1);
      EXPECT_TRUE(SearchStrip(s, only).empty()) << "arrow " << wanted << " spacing " << spacing;
    }
}

}  // namespace
}  // namespace velmora
