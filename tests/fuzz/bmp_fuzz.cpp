// libFuzzer target: the plug-in's BMP loader. An accepted file must give a
// picture of exactly width x height pixels whose every pixel is the one an
// obviously right reading of the file (row by row, byte by byte, through
// bounds-checked access) finds; a small accepted picture must also be found
// at its own place in a screen made of itself.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "vision/find.h"
#include "tests/fuzz/require.h"

namespace {

using namespace velmora::vision;
using velmora::fuzz::Require;

// Pixel (x, y), top-down, as the file stores it; `at` throws past the end.
void CheckPixel(const std::vector<uint8_t>& file, const Picture& picture, int x, int y) {
  const int32_t rawHeight = int32_t(velmora::base::U32At(file, 22));
  const size_t row = (size_t(picture.width) * 3 + 3) / 4 * 4;
  const size_t stored = rawHeight > 0 ? size_t(picture.height - 1 - y) : size_t(y);
  const size_t at = velmora::base::U32At(file, 10) + stored * row + size_t(x) * 3;
  for (size_t c = 0; c < 3; ++c) {
    Require(picture.bgr.at((size_t(y) * size_t(picture.width) + size_t(x)) * 3 + c) == file.at(at + c));
  }
}

bool HasComparedPixel(const Picture& picture) {
  for (size_t i = 0; i + 2 < picture.bgr.size(); i += 3) {
    if (!(picture.bgr[i] == 255 && picture.bgr[i + 1] == 0 && picture.bgr[i + 2] == 255)) return true;
  }
  return false;
}

// The picture as a screen region of its own size; it must be found at the
// region's origin, exactly, once.
void CheckFoundInItself(const Picture& picture) {
  std::vector<uint8_t> bgra(size_t(picture.width) * size_t(picture.height) * 4);
  for (size_t i = 0, j = 0; i < picture.bgr.size(); i += 3, j += 4) {
    bgra[j] = picture.bgr[i];
    bgra[j + 1] = picture.bgr[i + 1];
    bgra[j + 2] = picture.bgr[i + 2];
  }
  const Region region{picture.width, picture.height, bgra, 10, 20};
  const std::vector<Match> found = Find(region, std::span(&picture, 1), Tolerance{}, 1.0, 0);
  if (HasComparedPixel(picture)) {
    Require(found.size() == 1 && found[0] == Match{0, 10, 20});
  } else {
    Require(found.empty());  // nothing to compare: nothing found
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const auto loaded = LoadBmp(file);
  if (!loaded) {
    // A reason, at a field inside the file (its length when it is too short).
    Require(!loaded.error.what.empty() && loaded.error.where <= size);
    return 0;
  }
  const Picture& picture = *loaded;
  Require(loaded.error.what.empty() && picture.width > 0 && picture.height > 0);
  Require(picture.bgr.size() == size_t(picture.width) * size_t(picture.height) * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) CheckPixel(file, picture, x, y);
  if (size_t(picture.width) * size_t(picture.height) <= 4096) CheckFoundInItself(picture);
  return 0;
}
