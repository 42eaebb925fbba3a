// The plug-in's kept screen capture on a simulated screen: every look gives
// the screen's pixels of the moment; the screen and buffer are kept while
// nothing changes, made again after the display changes or a step of a
// capture is refused; a refused look finds nothing and holds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "plugin/kept_capture.h"
#include "tests/plugin/sim_screen.h"

namespace velmora::plugin::testing {
namespace {

using Step = SimScreen::Step;

// The simulated display every case starts from: 800 x 600 at the origin, opened at depth 32 in the
// loop below.
constexpr ScreenArea kScreen{0, 0, 800, 600};

// The right and bottom edges are exclusive: a capture's width is right - left and its height
// bottom - top, as ExpectScreenPixels checks. The fields are long so the INT32_MIN and INT32_MAX
// corners fit.
struct Rect {
  long left, top, right, bottom;
};

// kStrip and kStripMoved are both 450 x 50, so moving the strip reuses one buffer; kWider is 500 x
// 60 and needs a buffer of its own.
constexpr Rect kStrip{100, 50, 550, 100};  // 450 x 50, the arrow strip's size
constexpr Rect kWider{100, 50, 600, 110};
constexpr Rect kStripMoved{110, 60, 560, 110};

// What one look should give back, and what the screen should still hold afterwards, as the switch
// in the loop checks.
enum class Outcome {
  kPixels,     // the screen's pixels of the moment
  kRefused,    // nothing, and nothing held afterwards
  kOffScreen,  // nothing, and what was held is kept
};

using Change = std::function<void(SimScreen&)>;

// The change is applied to the screen before it is painted and captured, so a mode change or a
// refusal takes effect on this very look.
struct Look {
  Change before;  // may be empty
  Rect rect;
  Outcome outcome;
};

Look Sees(Rect rect, Change before = {}) { return {std::move(before), rect, Outcome::kPixels}; }
Look Refused(Rect rect, Change before = {}) { return {std::move(before), rect, Outcome::kRefused}; }
// An off-screen look needs no change; it only checks that nothing held is dropped.
Look Misses(Rect rect) { return {{}, rect, Outcome::kOffScreen}; }

// The two counts are totals over all looks of a case, as counted by the fresh screen made for that
// case.
struct Case {
  const char* name;
  std::vector<Look> looks;
  int screensOpened;
  int buffersMade;
};

// Sizes are asserted before the pixels are compared, so the byte comparison never runs against a
// buffer of the wrong length.
void ExpectScreenPixels(const SimScreen& screen, const std::optional<vision::Region>& region, const Rect& clipped) {
  ASSERT_TRUE(region) << "nothing captured";
  EXPECT_EQ(region->originX, clipped.left);
  EXPECT_EQ(region->originY, clipped.top);
  ASSERT_EQ(region->width, clipped.right - clipped.left);
  ASSERT_EQ(region->height, clipped.bottom - clipped.top);
  const std::vector<uint8_t> expected =
      screen.PixelsAt(int(clipped.left), int(clipped.top), region->width, region->height);
  EXPECT_TRUE(std::equal(region->bgra.begin(), region->bgra.end(), expected.begin(), expected.end()))
      << "the pixels differ from the screen's";
}

// Intersects the rectangle with the area, whose right edge is left + width: {600, 400, 700, 500}
// on the 640 x 480 display gives {600, 400, 640, 480}. An empty or inverted result is not rejected
// here.
Rect Clip(const Rect& r, const ScreenArea& a) {
  return {std::max<long>(r.left, a.left), std::max<long>(r.top, a.top), std::min<long>(r.right, a.left + a.width),
          std::min<long>(r.bottom, a.top + a.height)};
}

TEST(KeptCaptureTest, KeepsWhatItCanAndMakesAgainWhatChangedOrFailed) {
  const ScreenArea larger{0, 0, 1024, 768};
  const ScreenArea smaller{0, 0, 640, 480};
  const ScreenArea leftMonitor{-1280, 0, 2080, 600};
  // mode sets a new area and depth; refuse asks the screen to refuse one step count times, which
  // can span several looks.
  auto mode = [](ScreenArea area, int depth) { return [=](SimScreen& s) { s.SetMode(area, depth); }; };
  auto refuse = [](Step step, int count) { return [=](SimScreen& s) { s.Refuse(step, count); }; };
  // Worked counts: with a monitor added on the left, the area ends at -1280 + 2080 = 800. The mode
  // change opens a second screen. {-1300, 50, -800, 100} clips to 480 x 50 and the next look is
  // 450 x 50, so three buffers are made. A refused look drops both the screen and the buffer, so
  // the next look opens anew.
  const Case cases[] = {
      {"the same rectangle again", {Sees(kStrip), Sees(kStrip), Sees(kStrip)}, 1, 1},
      {"the same size elsewhere", {Sees(kStrip), Sees(kStripMoved)}, 1, 1},
      {"another size: a new buffer only", {Sees(kStrip), Sees(kWider), Sees(kWider)}, 1, 2},
      {"a rectangle off the screen keeps what is held",
       {Sees(kStrip), Misses({-500, 50, -100, 100}), Misses({100, 600, 550, 700}), Sees(kStrip)}, 1, 1},
      {"the display grows", {Sees(kStrip), Sees(kStrip, mode(larger, 32))}, 2, 2},
      {"the display shrinks under the rectangle",
       {Sees({600, 400, 700, 500}), Sees({600, 400, 700, 500}, mode(smaller, 32))}, 2, 2},
      {"the colour depth changes", {Sees(kStrip), Sees(kStrip, mode(kScreen, 16)), Sees(kStrip, mode(kScreen, 32))},
       3, 3},
      {"a monitor added left of the primary one",
       {Sees(kStrip), Sees({-1300, 50, -800, 100}, mode(leftMonitor, 32)), Sees({-100, 50, 350, 100})}, 2, 3},
      {"the screen cannot be opened on the first look", {Refused(kStrip, refuse(Step::kOpen, 1)), Sees(kStrip)}, 1, 1},
      {"the screen cannot be opened after a display change",
       {Sees(kStrip), Refused(kStrip, [=](SimScreen& s) { s.SetMode(larger, 32), s.Refuse(Step::kOpen, 1); }),
        Sees(kStrip)}, 2, 2},
      {"the buffer of a new size is refused", {Sees(kStrip), Refused(kWider, refuse(Step::kBuffer, 1)), Sees(kWider)},
       2, 2},
      {"a copy refused (a locked screen)", {Sees(kStrip), Refused(kStrip, refuse(Step::kCopy, 1)), Sees(kStrip)}, 2, 2},
      {"copies refused for two looks",
       {Sees(kStrip), Refused(kStrip, refuse(Step::kCopy, 2)), Refused(kStrip), Sees(kStrip)}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimScreen screen(kScreen, 32);
    {
      KeptCapture capture(screen.MakePort());
      uint32_t seed = 0;
      for (const Look& look : c.looks) {
        if (look.before) look.before(screen);
        screen.Paint(++seed);  // new pixels for every look: kept pixels would show
        // Taken after painting and before the capture, for the off-screen check.
        const int openBefore = screen.ScreensOpen();
        const int buffersBefore = screen.BuffersLive();
        const std::optional<vision::Region> region =
            capture.Capture(look.rect.left, look.rect.top, look.rect.right, look.rect.bottom);
        switch (look.outcome) {
          case Outcome::kPixels:
            // The area is read after the change, so a rectangle on a shrunk display is expected
            // clipped to the new size.
            ExpectScreenPixels(screen, region, Clip(look.rect, screen.Area()));
            break;
          case Outcome::kRefused:
            EXPECT_FALSE(region);
            EXPECT_EQ(screen.ScreensOpen(), 0) << "a refused look still holds a screen";
            EXPECT_EQ(screen.BuffersLive(), 0) << "a refused look still holds a buffer";
            break;
          case Outcome::kOffScreen:
            EXPECT_FALSE(region);
            EXPECT_EQ(screen.ScreensOpen(), openBefore);
            EXPECT_EQ(screen.BuffersLive(), buffersBefore);
            break;
        }
        // Whatever the outcome, at most one screen and one buffer are held at any time.
        EXPECT_LE(screen.ScreensOpen(), 1);
        EXPECT_LE(screen.BuffersLive(), 1);
      }
      EXPECT_EQ(screen.ScreensOpened(), c.screensOpened);
      EXPECT_EQ(screen.BuffersMade(), c.buffersMade);
    }
    EXPECT_EQ(screen.ScreensOpen(), 0) << "a screen left open";
    EXPECT_EQ(screen.BuffersLive(), 0) << "a buffer left behind";
  }
}


TEST(KeptCaptureTest, ClipsTheRectangleToTheVirtualScreenWhateverItsCorners) {
  // Monitors left of and above the primary one: the virtual screen starts at
  // negative coordinates and ends at 1920 x 1080.
  const ScreenArea area{-1280, -200, 3200, 1280};
  // The area's right edge is -1280 + 3200 = 1920 and its bottom is -200 + 1280 = 1080, so the
  // widest corners clip to exactly that.
  constexpr long kMin = INT32_MIN, kMax = INT32_MAX;
  struct ClipCase {
    const char* name;
    Rect rect;
    // Empty when no pixel lies inside: a rectangle whose right edge is -1280 only touches the
    // screen, because right is exclusive.
    std::optional<Rect> captured;
  } cases[] = {
      {"inside", {10, 20, 460, 70}, Rect{10, 20, 460, 70}},
      {"the whole range of corners", {kMin, kMin, kMax, kMax}, Rect{-1280, -200, 1920, 1080}},
      {"the top-left pixel", {-1280, -200, -1279, -199}, Rect{-1280, -200, -1279, -199}},
      {"over the right and bottom edges", {1900, 1070, 1925, 1090}, Rect{1900, 1070, 1920, 1080}},
      {"over the left and top edges", {-1300, -210, -1270, -190}, Rect{-1280, -200, -1270, -190}},
      {"left of the screen", {kMin, 0, -1280, 10}, std::nullopt},
      {"below the screen", {0, 1080, 10, kMax}, std::nullopt},
      {"empty", {100, 100, 100, 200}, std::nullopt},
      {"inverted", {500, 500, 100, 100}, std::nullopt},
  };
  SimScreen screen(area, 32);
  screen.Paint(7);
  // One capture serves every case in turn; the screen is painted once and never changes.
  KeptCapture capture(screen.MakePort());
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<vision::Region> region = capture.Capture(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    if (c.captured) {
      ExpectScreenPixels(screen, region, *c.captured);
    } else {
      EXPECT_FALSE(region);
    }
  }
}

}  // namespace
}  // namespace velmora::plugin::testing
