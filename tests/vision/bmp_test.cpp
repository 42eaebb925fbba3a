// Loading BMP files: row order, padding, trailing bytes, and every way a file
// can be malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/little_endian_words.h"
#include "vision/find.h"

namespace velmora::vision {
namespace {

// A w x h 24-bit file whose pixel (x, y) (top-down) is (b, g, r) = (x, y, 7 * x + y);
// padding bytes are 0xEE so that reading them by mistake shows.
std::vector<uint8_t> MakeBmp(int w, int h, bool topDown, size_t trailing = 0) {
  // Each stored row is rounded up to a multiple of four bytes, as BMP rows are: width 5 takes 15
  // bytes of pixels and a 16-byte row, leaving one padding byte.
  const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
  // The whole buffer starts as 0xEE so that padding and any trailing bytes keep that value; only
  // the 54 header bytes are cleared before the fields are stored.
  std::vector<uint8_t> b(54 + row * h + trailing, 0xEE);
  std::fill_n(b.begin(), 54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // The size field counts headers and pixel rows only, so the trailing bytes lie beyond the size
  // the file claims.
  base::StoreU32At(b, 2, uint32_t(54 + row * h));
  base::StoreU32At(b, 10, 54);
  base::StoreU32At(b, 14, 40);
  base::StoreU32At(b, 18, uint32_t(w));
  // A negative height marks rows stored top-down; its two's-complement bits are stored as an
  // unsigned word.
  base::StoreU32At(b, 22, uint32_t(topDown ? -h : h));
  base::StoreU16At(b, 26, 1);
  base::StoreU16At(b, 28, 24);
  base::StoreU32At(b, 34, uint32_t(row * h));
  for (int y = 0; y < h; ++y) {
    // A bottom-up file keeps the last picture row first: with h = 2, picture row 0 goes to stored
    // row 1.
    const size_t stored = topDown ? size_t(y) : size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &b[54 + stored * row + size_t(x) * 3];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(7 * x + y);
    }
  }
  return b;
}

void ExpectPixels(const Picture& p, int w, int h) {
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  // The loaded picture is tightly packed, three bytes per pixel with no row padding, so pixel (2,
  // 1) of a 3-wide picture starts at byte 15.
  ASSERT_EQ(p.bgr.size(), size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = &p.bgr[(size_t(y) * w + x) * 3];
      EXPECT_EQ(c[0], x);
      EXPECT_EQ(c[1], y);
      EXPECT_EQ(c[2], 7 * x + y) << x << "," << y;
    }
}

TEST(LoadBmp, ReadsRowsInEitherOrderSkippingPadding) {
  struct Case {
    int w, h;
    bool topDown;
    size_t trailing;
  };
  // Widths 1..4 cover every padding length (3, 2, 1, 0 bytes).
  for (const Case c : {Case{1, 1, false, 0}, {3, 2, false, 0}, {2, 3, true, 0}, {4, 2, false, 0},
                       {5, 4, true, 14}, {3, 3, false, 14}, {7, 1, true, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.topDown ? " top-down" : " bottom-up"));
    const auto p = LoadBmp(MakeBmp(c.w, c.h, c.topDown, c.trailing));
    ASSERT_TRUE(p) << p.error.what;
    // A successful load must also leave its error text empty.
    EXPECT_TRUE(p.error.what.empty());
    ExpectPixels(*p, c.w, c.h);
  }
}

TEST(LoadBmp, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    uint64_t where;
  };
  // `where` is the offset of the field at fault (the file's length when it is too short).
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, 0},
      {"shorter than the headers", [](auto& b) { b.resize(53); }, 53},
      {"no BM", [](auto& b) { b[1] = 'A'; }, 0},
      {"info header too small", [](auto& b) { base::StoreU32At(b, 14, 12); }, 14},
      {"info header past the end", [](auto& b) { base::StoreU32At(b, 14, 0xFFFFFFF0u); }, 14},
      {"two planes", [](auto& b) { base::StoreU16At(b, 26, 2); }, 26},
      {"32-bit", [](auto& b) { base::StoreU16At(b, 28, 32); }, 28},
      {"8-bit", [](auto& b) { base::StoreU16At(b, 28, 8); }, 28},
      {"run-length compressed", [](auto& b) { base::StoreU32At(b, 30, 1); }, 30},
      {"bit fields", [](auto& b) { base::StoreU32At(b, 30, 3); }, 30},
      {"zero width", [](auto& b) { base::StoreU32At(b, 18, 0); }, 18},
      {"negative width", [](auto& b) { base::StoreU32At(b, 18, uint32_t(-3)); }, 18},
      {"zero height", [](auto& b) { base::StoreU32At(b, 22, 0); }, 18},
      {"most negative height", [](auto& b) { base::StoreU32At(b, 22, 0x80000000u); }, 18},
      {"huge width", [](auto& b) { base::StoreU32At(b, 18, 0x7FFFFFFFu); }, 18},
      {"huge area", [](auto& b) { base::StoreU32At(b, 18, 30000); base::StoreU32At(b, 22, 30000); }, 18},
      {"pixel data past the end", [](auto& b) { b.pop_back(); }, 10},
      {"pixel offset past the end", [](auto& b) { base::StoreU32At(b, 10, uint32_t(b.size())); }, 10},
      {"pixel offset wraps around", [](auto& b) { base::StoreU32At(b, 10, 0xFFFFFFFFu); }, 10},
      {"pixel offset inside the headers", [](auto& b) { base::StoreU32At(b, 10, 20); }, 10},
  };
  // Each case spoils its own fresh copy of a valid 3 x 2 bottom-up file: 54 header bytes plus two
  // 12-byte rows, 78 bytes in all.
  for (const Case& c : cases) {
    std::vector<uint8_t> file = MakeBmp(3, 2, false);
    c.spoil(file);
    const auto p = LoadBmp(file);
    EXPECT_FALSE(p) << c.what;
    EXPECT_FALSE(p.error.what.empty()) << c.what;
    // The reported offset must name the field at fault, or the file length when the file is too
    // short.
    EXPECT_EQ(p.error.where, c.where) << c.what;
  }
}

TEST(LoadBmp, PixelOffsetBeyondTheHeadersIsHonoured) {
  std::vector<uint8_t> file = MakeBmp(3, 2, false);
  // The ten filler bytes lie between the headers and the rows; with the pixel offset set to 64 (54
  // + 10), the load succeeds only if it skips them and reads rows from that offset.
  file.insert(file.begin() + 54, 10, 0xAB);  // a gap before the pixel rows
  base::StoreU32At(file, 10, 64);
  const auto p = LoadBmp(file);
  ASSERT_TRUE(p) << p.error.what;
  ExpectPixels(*p, 3, 2);
}

}  // namespace
}  // namespace velmora::vision
