// The last picture search of an object: the pictures as loaded, the search
// settings, the captured pixels and the result. The same search over the
// same pixels gives the same result, so a look at a screen that has not
// changed costs a capture and a compare instead of a search. Portable (no
// Win32); safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vision/find.h"

namespace velmora::plugin {

struct SearchInput {
  // By identity: the picture cache hands out a new picture when a file
  // changes, and the memo keeps the old one alive, so equal pointers are
  // equal pictures.
  std::vector<std::shared_ptr<const vision::Picture>> pictures;
  vision::Tolerance tolerance;
  double similarity = 0;
  int direction = 0;
};

class SearchMemo {
 public:
  // True, with the kept result in `result`, when the input and the region's
  // pixels and place equal the kept search's; false leaves `result` as it was.
  bool Recall(const SearchInput& input, const vision::Region& region, std::wstring& result);
  // Copies into storage kept from the previous search (no allocation while
  // the sizes stay the same).
  void Keep(const SearchInput& input, const vision::Region& region, const std::wstring& result);

 private:
  std::mutex lock_;
  bool kept_ = false;
  SearchInput input_;
  int width_ = 0, height_ = 0, originX_ = 0, originY_ = 0;
  std::vector<uint8_t> pixels_;
  std::wstring result_;
};

}  // namespace velmora::plugin
