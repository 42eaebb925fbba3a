#include "plugin/search_memo.h"

#include <algorithm>
#include <bit>

namespace velmora::plugin {
namespace {

bool SameInput(const SearchInput& a, const SearchInput& b) {
  // Similarities compare as bits: a NaN one finds nothing, and finds it again.
  return a.pictures == b.pictures && a.tolerance.r == b.tolerance.r && a.tolerance.g == b.tolerance.g &&
         a.tolerance.b == b.tolerance.b &&
         std::bit_cast<uint64_t>(a.similarity) == std::bit_cast<uint64_t>(b.similarity) && a.direction == b.direction;
}

}  // namespace

bool SearchMemo::Recall(const SearchInput& input, const vision::Region& region, std::wstring& result) {
  std::lock_guard guard(lock_);
  if (!kept_ || !SameInput(input, input_) || region.width != width_ || region.height != height_ ||
      region.originX != originX_ || region.originY != originY_ ||
      !std::equal(region.bgra.begin(), region.bgra.end(), pixels_.begin(), pixels_.end())) {
    return false;
  }
  result.assign(result_);
  return true;
}

void SearchMemo::Keep(const SearchInput& input, const vision::Region& region, const std::wstring& result) {
  std::lock_guard guard(lock_);
  kept_ = false;  // until every part is copied (a copy may run out of memory)
  input_ = input;
  width_ = region.width;
  height_ = region.height;
  originX_ = region.originX;
  originY_ = region.originY;
  pixels_.assign(region.bgra.begin(), region.bgra.end());
  result_.assign(result);
  kept_ = true;
}

}  // namespace velmora::plugin
