// FindPictures of the automation object: resolves the "|"-separated picture
// names against the picture folder, captures the rectangle once and searches
// it for every picture that could be loaded; a search the memo has seen over
// the same pixels is answered from it.
#pragma once

#include <string>

#include "plugin/picture_cache.h"
#include "plugin/search_memo.h"

namespace velmora::plugin {

struct PictureSearch {
  long left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  std::wstring pictures;                          // "1.bmp|2.bmp|..."
  std::wstring tolerance;                         // "RRGGBB"
  double similarity = 0;                          // clamped to [0, 1]
  long direction = 0;                             // 0..3; anything else counts as 0
};

// "index,x,y" records joined by "|"; empty when nothing is found, the
// rectangle is empty or no picture could be loaded.
std::wstring FindPictures(const std::wstring& folder, const PictureSearch& search, PictureCache& cache,
                          SearchMemo& memo);

}  // namespace velmora::plugin
