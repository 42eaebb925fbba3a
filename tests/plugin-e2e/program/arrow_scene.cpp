/*
 * Writes the four reference pictures into a temporary folder as n.bmp, draws the chosen ones in a
 * 480 by 140 window at their client places, and turns those places into the screen positions and
 * result texts that a search over the window should report.
 */
#include "tests/plugin-e2e/program/arrow_scene.h"

#include <string>

#include "tools/pictures/pictures.h"
#include "vision/find.h"

namespace velmora::plugin::testing {
namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 140;

}  // namespace

std::vector<ArrowPlace> ArrowRow() {
  return {{3, {20, 40}}, {1, {130, 40}}, {4, {240, 40}}, {2, {350, 40}}};
}

ArrowScene::ArrowScene(int left, int top, const std::vector<ArrowPlace>& places)
    : places_(places), rect_{left, top, left + kWindowWidth, top + kWindowHeight} {
  std::vector<PlacedPicture> drawn;
  bool written = !folder_.Path().empty();
  for (int number = 1; number <= 4; ++number) {
    // Write is called before the && so every file gets written even after one has failed.
    written = folder_.Write(std::to_wstring(number) + L".bmp", pictures::ReferenceBmp(number)) && written;
  }
  for (const ArrowPlace& place : places_) {
    drawn.push_back({pictures::ReferenceBmp(place.number), place.client.x, place.client.y});
  }
  window_ = std::make_unique<TestWindow>(left, top, kWindowWidth, kWindowHeight, std::move(drawn));
  // If any write failed, the window is never shown.
  ready_ = written && window_->ShowAndWaitUntilVisible();
}

POINT ArrowScene::ScreenPosition(int number) const {
  for (const ArrowPlace& place : places_) {
    if (place.number == number) return {rect_.left + place.client.x, rect_.top + place.client.y};
  }
  return {-1, -1};
}

SIZE ArrowScene::PictureSize(int number) const {
  const auto picture = vision::LoadBmp(pictures::ReferenceBmp(number));
  if (!picture) return {0, 0};
  return {picture->width, picture->height};
}

std::wstring ArrowScene::Expected(const std::vector<int>& list) const {
  std::vector<std::pair<int, POINT>> matches;
  for (size_t index = 0; index < list.size(); ++index) {
    for (const ArrowPlace& place : places_) {
      if (place.number != list[index]) continue;
      const POINT at{rect_.left + place.client.x, rect_.top + place.client.y};
      // Negative positions are dropped: at window left -200, arrow 3 at client x 20 lands at -180,
      // so it gets no record.
      if (at.x >= 0 && at.y >= 0) matches.push_back({static_cast<int>(index), at});
    }
  }
  return Records(matches);
}

}  // namespace velmora::plugin::testing
