/*
 * Gives each lobby prompt its watched area and the spot for its picture inside that area, and lays
 * a row of arrows across the dance strip. PlaceRow measures the whole row first (picture widths
 * plus gaps), then starts it at the strip's left margin plus a shift clamped to the spare room,
 * and places the arrows from there.
 */
#include "practice/stage_layout.h"

#include <algorithm>

namespace practice {

namespace {
// Pixels between neighbouring arrows; only gaps between arrows count, so n arrows have n - 1 gaps.
constexpr int kArrowGap = 14;
// Space kept clear inside each end of the strip before the row may start.
constexpr int kStripMargin = 6;
}  // namespace

Rect PromptArea(Prompt prompt) {
  switch (prompt) {
    case Prompt::Close: return kCloseArea;
    case Prompt::Ready: return kReadyArea;
    case Prompt::Start: return kStartArea;
  }
  return {};
}

Point PromptPlace(Prompt prompt) {
  switch (prompt) {
    case Prompt::Close: return {567, 200};  // 16 x 14 inside 560..590 x 185..230
    case Prompt::Ready: return {45, 71};    // 25 x 18 inside 20..120 x 60..100
    case Prompt::Start: return {16, 70};    // 97 x 20 inside 10..120 x 60..100
  }
  return {};
}

std::vector<PlacedArrow> PlaceRow(const std::vector<Arrow>& arrows, const PictureSize sizes[5], int shift) {
  int total = 0;
  // `sizes` is indexed by picture number 1 to 4, so slot 0 is never read.
  for (Arrow arrow : arrows) total += sizes[static_cast<int>(arrow)].width;
  if (!arrows.empty()) total += kArrowGap * static_cast<int>(arrows.size() - 1);
  // Spare width once both margins and the row are taken out; e.g. two 30-wide arrows need 30 + 30
  // + 14 = 74.
  int room = kDanceStrip.right - kDanceStrip.left - 2 * kStripMargin - total;
  // A row wider than the strip leaves negative room, which becomes 0, so the row starts at the
  // margin whatever the shift.
  int x = kDanceStrip.left + kStripMargin + std::clamp(shift, 0, std::max(room, 0));
  int stripHeight = kDanceStrip.bottom - kDanceStrip.top;
  std::vector<PlacedArrow> row;
  for (Arrow arrow : arrows) {
    PictureSize size = sizes[static_cast<int>(arrow)];
    // Centred vertically; an odd leftover height puts the extra pixel below the arrow.
    row.push_back({arrow, x, kDanceStrip.top + (stripHeight - size.height) / 2, size.width, size.height});
    x += size.width + kArrowGap;
  }
  return row;
}

}  // namespace practice
