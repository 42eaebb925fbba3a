// FindPictures of the automation object: resolves the "|"-separated picture
// names against the picture folder, captures the rectangle once and searches
// it for every picture that could be loaded; a search the memo has seen over
// the same pixels is answered from it. Portable: the screen and the files
// come through ports (plugin/kept_capture.h, plugin/picture_cache.h).
#pragma once

#include <string>
#include <string_view>

#include "plugin/look_pool.h"
#include "plugin/picture_cache.h"
#include "plugin/search_memo.h"

namespace velmora::plugin {

struct PictureSearch {
  long left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  std::wstring_view pictures;                     // "1.bmp|2.bmp|..."
  std::wstring_view tolerance;                    // "RRGGBB"
  double similarity = 0;                          // clamped to [0, 1]
  long direction = 0;                             // 0..3; anything else counts as 0
};

// What the searches of one automation object share.
struct SharedSearch {
  PictureFiles& files;
  PictureCache& cache;
  SearchMemo& memo;
};

// "index,x,y" records joined by "|"; empty when nothing is found, the
// rectangle is empty or off the screen, the capture failed or no picture
// could be loaded. The text is the look's own (look.found), valid until its
// next search.
const std::wstring& FindPictures(std::wstring_view folder, const PictureSearch& search, const SharedSearch& shared,
                                 Look& look);

}  // namespace velmora::plugin
