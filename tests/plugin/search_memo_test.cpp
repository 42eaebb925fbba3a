// The plug-in's memo of its last search: the kept result comes back only for
// the same pictures, settings, place and pixels; any difference searches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "plugin/search_memo.h"

namespace velmora::plugin {
namespace {

// A search set up the way the tests need it. The region's pixels are a copy of `pixels` made by
// Refresh, so a change to `pixels` reaches the region only after Refresh. The 24 bytes are 4 for
// each of 3 x 2 pixels, all 7.
struct Scene {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 3 * 2, 7);
  vision::Region region{3, 2, {}, 200, 510};
  SearchInput input;
  Scene(std::shared_ptr<const vision::Picture> arrow) {
    input.pictures = {arrow, nullptr};
    input.similarity = 0.5;
    Refresh();
  }
  void Refresh() { region.bgra = pixels; }
};

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

TEST(SearchMemoTest, RecallsOnlyTheSameSearchOfTheSamePixels) {
  const auto arrow = std::make_shared<const vision::Picture>(vision::Picture{1, 1, {1, 2, 3}});
  // An equal but separate picture: the "reloaded" change expects a miss, so equal contents in
  // another picture do not count as the same search.
  const auto sameContents = std::make_shared<const vision::Picture>(*arrow);
  // Each change alters one thing. "The size" swaps 3 x 2 for 2 x 3, so the pixel count and the 24
  // bytes stay the same and only the shape differs.
  const Change changes[] = {
      {"one pixel byte", [](Scene& s) { s.pixels[13] ^= 1; }},
      {"the place on the screen", [](Scene& s) { s.region.originX += 1; }},
      {"the size", [](Scene& s) { s.region.width = 2, s.region.height = 3; }},
      {"a picture reloaded", [&](Scene& s) { s.input.pictures[0] = sameContents; }},
      {"a picture now loaded", [&](Scene& s) { s.input.pictures[1] = arrow; }},
      {"the tolerance", [](Scene& s) { s.input.tolerance.g = 1; }},
      {"the similarity", [](Scene& s) { s.input.similarity = 0.6; }},
      {"the direction", [](Scene& s) { s.input.direction = 2; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // A fresh memo and fresh scenes for each change, so no case sees a result kept by another.
    SearchMemo memo;
    Scene kept(arrow);
    std::wstring result = L"untouched";
    EXPECT_FALSE(memo.Recall(kept.input, kept.region, result)) << "nothing kept yet";
    EXPECT_EQ(result, L"untouched");
    memo.Keep(kept.input, kept.region, L"0,200,510");
    Scene same(arrow);
    EXPECT_TRUE(memo.Recall(same.input, same.region, result));
    EXPECT_EQ(result, L"0,200,510");
    Scene changed(arrow);
    change.apply(changed);
    // Needed after a pixel change so that region.bgra holds the altered byte; for the other
    // changes it copies the same bytes again.
    changed.Refresh();
    EXPECT_FALSE(memo.Recall(changed.input, changed.region, result));
    EXPECT_EQ(result, L"0,200,510") << "a miss leaves the text as it was";
    memo.Keep(changed.input, changed.region, L"");
    EXPECT_TRUE(memo.Recall(changed.input, changed.region, result)) << "the latest is kept";
    EXPECT_EQ(result, L"");
    // The first search now misses, because only the latest kept search is recalled.
    EXPECT_FALSE(memo.Recall(same.input, same.region, result));
  }
}

TEST(SearchMemoTest, ANanSimilarityIsTheSameSearchAgain) {
  SearchMemo memo;
  Scene scene(nullptr);
  // NaN never equals itself, so a plain == on the similarity would miss here; the test expects a
  // recall.
  scene.input.similarity = std::nan("");
  memo.Keep(scene.input, scene.region, L"");
  std::wstring result = L"untouched";
  EXPECT_TRUE(memo.Recall(scene.input, scene.region, result));
  EXPECT_EQ(result, L"");
}

}  // namespace
}  // namespace velmora::plugin
