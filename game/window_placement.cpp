#include "game/window_placement.h"

#include <algorithm>

namespace velmora {
namespace {

int32_t Width(const ScreenRect& r) { return r.right - r.left; }
int32_t Height(const ScreenRect& r) { return r.bottom - r.top; }

// A coordinate beyond the 32-bit range (beside a game placed at its edge)
// stops at the range's end: such a place is never inside a work area.
int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A rectangle of `size`'s size with its top-left corner at (left, top).
ScreenRect At(int64_t left, int64_t top, const ScreenRect& size) {
  return {Saturated(left), Saturated(top), Saturated(left + Width(size)), Saturated(top + Height(size))};
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// `value` moved into [low, high]; `low` wins when the range is empty (a
// window larger than the area keeps its left or top edge in it).
int64_t Clamp(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

// The pixels two rectangles share, in 64 bits (a rectangle may span the
// whole coordinate range).
int64_t SharedArea(const ScreenRect& a, const ScreenRect& b) {
  const int64_t width = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const int64_t height = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// How far apart two rectangles lie (0 when they touch or overlap), as the
// sum of the gaps along both axes.
int64_t Gap(const ScreenRect& a, const ScreenRect& b) {
  const int64_t across = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
  const int64_t down = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
  return across + down;
}

// The monitor the game is on: the one holding most of it, else the nearest.
size_t GameDisplay(const ScreenRect& game, std::span<const DisplayArea> displays) {
  size_t best = 0;
  for (size_t i = 1; i < displays.size(); ++i) {
    const int64_t shared = SharedArea(game, displays[i].monitor), bestShared = SharedArea(game, displays[best].monitor);
    if (shared > bestShared || (shared == bestShared && shared == 0 &&
                                Gap(game, displays[i].monitor) < Gap(game, displays[best].monitor))) {
      best = i;
    }
  }
  return best;
}

ScreenRect ClampedInto(const ScreenRect& window, const ScreenRect& work) {
  return At(Clamp(window.left, work.left, int64_t{work.right} - Width(window)),
            Clamp(window.top, work.top, int64_t{work.bottom} - Height(window)), window);
}

// The window moved into the first work area it fits in, else into the
// primary one as far as it goes.
ScreenRect IntoAWorkArea(const ScreenRect& window, std::span<const DisplayArea> displays) {
  for (const DisplayArea& d : displays) {
    if (Width(window) <= Width(d.work) && Height(window) <= Height(d.work)) return ClampedInto(window, d.work);
  }
  return ClampedInto(window, displays[0].work);
}

enum class Side { kRight, kLeft, kBelow, kAbove };

// The window against one side of the game, moved along that side into the
// work area; whether it fits there is the caller's question.
ScreenRect Beside(const ScreenRect& game, Side side, const ScreenRect& window, const ScreenRect& work) {
  const int64_t w = Width(window), h = Height(window);
  const int64_t alongTop = Clamp(game.top, work.top, work.bottom - h);
  const int64_t alongLeft = Clamp(game.left, work.left, work.right - w);
  switch (side) {
    case Side::kRight: return At(std::max(game.right, work.left), alongTop, window);
    case Side::kLeft: return At(std::min(game.left - w, work.right - w), alongTop, window);
    case Side::kBelow: return At(alongLeft, std::max(game.bottom, work.top), window);
    case Side::kAbove: return At(alongLeft, std::min(game.top - h, work.bottom - h), window);
  }
  return window;
}

bool RoomBeside(const ScreenRect& game, const ScreenRect& work, const ScreenRect& window, ScreenRect& place) {
  for (const Side side : {Side::kRight, Side::kLeft, Side::kBelow, Side::kAbove}) {
    const ScreenRect candidate = Beside(game, side, window, work);
    if (Inside(candidate, work) && !Overlap(candidate, game)) {
      place = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

bool Overlap(const ScreenRect& a, const ScreenRect& b) { return SharedArea(a, b) > 0; }

bool OnAWorkArea(const ScreenRect& rect, std::span<const DisplayArea> displays) {
  return std::any_of(displays.begin(), displays.end(), [&](const DisplayArea& d) { return Overlap(rect, d.work); });
}

Placement PlaceOutsideGame(const PlacementInput& input) {
  const ScreenRect& window = input.window;
  const std::span<const DisplayArea> displays = input.displays;
  auto clear = [&](const ScreenRect& r) { return !input.gameShown || !Overlap(r, input.game); };
  const ScreenRect home = At(input.homeLeft, input.homeTop, window);
  if (displays.empty()) return {window, !clear(window)};
  if (clear(window) && OnAWorkArea(window, displays)) return {window, false};
  if (clear(home) && OnAWorkArea(home, displays)) return {home, false};
  if (!input.gameShown) return {IntoAWorkArea(window, displays), false};

  const size_t own = GameDisplay(input.game, displays);
  ScreenRect place{};
  if (RoomBeside(input.game, displays[own].work, window, place)) return {place, false};
  for (size_t i = 0; i < displays.size(); ++i) {
    if (i != own && RoomBeside(input.game, displays[i].work, window, place)) return {place, false};
  }
  const ScreenRect stays = OnAWorkArea(window, displays) ? window : ClampedInto(window, displays[own].work);
  return {stays, !clear(stays)};
}

}  // namespace velmora
