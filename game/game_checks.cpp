/*
 * Turns the runtime's readings about the game into verdicts. GameAccessOf interprets the access
 * bits. LookAtGameWindow reads two rectangles of the window and hands them to StretchPercent and
 * ShapeOf. A failed read gives scale 0 with the as-measured shape, so a window that has closed
 * raises no size complaint.
 */
#include "game/game_checks.h"

#include "game/watched_places.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

int32_t Percent(int32_t seen, int32_t own) {
  // Widened to 64 bits so seen x 100 cannot overflow, and half the divisor is added to round to
  // the nearest percent. Example: 1000 seen over 800 own gives (100000 + 400) / 800 = 125.
  const int64_t scaled = static_cast<int64_t>(seen) * 100 + own / 2;
  return static_cast<int32_t>(scaled / own);
}

}  // namespace

GameAccess GameAccessOf(int32_t window) {
  const auto access = static_cast<int32_t>(rt::Core(kCoreProcessAccess, rt::IntArg(window)));
  const bool helperElevated = (access & kAccessHelperElevated) != 0;
  // An elevated helper reaches any game; a process that cannot be looked at
  // even then is protected, not elevated, and takes its keys all the same.
  return {(access & kAccessGameElevated) != 0 && !helperElevated,
          (access & kAccessRefused) != 0 && (access & kAccessNoProcess) == 0 && !helperElevated};
}

GameWindowLook LookAtGameWindow(int32_t window) {
  WindowRects rects{};
  if (rt::Core(kCoreWindowRects, rt::IntArg(window), rt::PointerArg(&rects, kArgBlock)) == 0) {
    return {0, GameShape::kAsMeasured};
  }
  return {StretchPercent(rects), ShapeOf(rects)};
}

GameShape ShapeOf(const WindowRects& rects) {
  // A minimised window shows nothing to watch, so it is passed as measured.
  if (rects.shape & kShapeMinimised) return GameShape::kAsMeasured;
  const int32_t width = rects.own.right - rects.own.left, height = rects.own.bottom - rects.own.top;
  // Example: an own size of 816 by 639 lies within 40 of 800 by 600, so it counts as measured.
  const bool asMeasured = width >= place::kGameWidth - place::kGameSizeSlack &&
                          width <= place::kGameWidth + place::kGameSizeSlack &&
                          height >= place::kGameHeight - place::kGameSizeSlack &&
                          height <= place::kGameHeight + place::kGameSizeSlack;
  if (asMeasured) return GameShape::kAsMeasured;
  // Maximised is tested before covers-monitor, so a maximised window that fills its monitor is
  // reported as maximised.
  if (rects.shape & kShapeMaximised) return GameShape::kMaximised;
  if (rects.shape & kShapeCoversMonitor) return GameShape::kFullScreen;
  return GameShape::kResized;
}

int32_t StretchPercent(const WindowRects& rects) {
  const int32_t seenWidth = rects.asSeen.right - rects.asSeen.left, ownWidth = rects.own.right - rects.own.left;
  // Heights are used only when either width reading is empty.
  if (ownWidth > 0 && seenWidth > 0) return Percent(seenWidth, ownWidth);
  const int32_t seenHeight = rects.asSeen.bottom - rects.asSeen.top, ownHeight = rects.own.bottom - rects.own.top;
  if (ownHeight > 0 && seenHeight > 0) return Percent(seenHeight, ownHeight);
  return 100;
}

}  // namespace velmora
