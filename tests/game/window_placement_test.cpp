// The placement rule on its own: desktops and games as plain rectangles in,
// the window's place out. A table of the desktops users have, then random
// small desktops checked against a search of every place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "game/window_placement.h"

namespace velmora {
namespace {

// Left, top, right, bottom: compared and printed by the test framework.
std::array<int32_t, 4> Edges(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Converts a position and size into edges; a zero width or height gives an empty rectangle.
ScreenRect Box(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

// A monitor with a taskbar `bar` pixels thick on one edge.
enum class Bar { kBottom, kTop, kLeft, kRight };
// The work area is the monitor minus a taskbar `bar` pixels thick on `edge`; a `bar` of 0 leaves
// the two equal.
DisplayArea Monitor(int32_t left, int32_t top, int32_t width, int32_t height, Bar edge = Bar::kBottom,
                    int32_t bar = 40) {
  const ScreenRect monitor = Box(left, top, width, height);
  ScreenRect work = monitor;
  switch (edge) {
    case Bar::kBottom: work.bottom -= bar; break;
    case Bar::kTop: work.top += bar; break;
    case Bar::kLeft: work.left += bar; break;
    case Bar::kRight: work.right -= bar; break;
  }
  return {monitor, work};
}

constexpr int32_t kWidth = 330, kHeight = 258;  // the home window at 96 DPI
// The window at its default home, 50,50.
const ScreenRect kOpened = Box(50, 50, kWidth, kHeight);

// `underGame` is whether the result still shares a pixel with the game. The home defaults to
// 50,50, the place of `kOpened`.
struct Case {
  std::string what;
  std::vector<DisplayArea> displays;
  ScreenRect game;
  ScreenRect window;  // where it is now
  ScreenRect expected;
  bool underGame;
  int32_t homeLeft = 50, homeTop = 50;
};

// A window beside a game whose top is at 600 would end at 858. It slides up to 728 - 258 = 470 to
// stay in the work area.
const DisplayArea kSmall = Monitor(0, 0, 1366, 768);  // work area 1366 × 728
// Where a game spans both monitors, 1500 to 2300, 420 px are on the primary and 380 on the second.
// Its own monitor is thus the primary, and the window goes left to 1170.
const DisplayArea kLarge = Monitor(0, 0, 1920, 1080);  // work area 1920 × 1040

// On the 1366 × 728 work area, a game at 40,40 to 840,640 covers the window. Its right side has
// 1366 - 840 = 526 px free, at least 330, so the window goes to 840,40, level with the game's top.
// A centred game leaves 283 px left and right, 84 above and 44 below, so nothing fits. A game at
// 500 leaves 66 px on the right, so the window goes left to 500 - 330 = 170.
std::vector<Case> Cases() {
  return {
      // 1366 × 768.
      {"small: game at (40,40) -> right of it", {kSmall}, Box(40, 40, 800, 600), kOpened, Box(840, 40, kWidth, kHeight), false},
      {"small: game centred leaves 283 px a side -> no room, stays", {kSmall}, Box(283, 84, 800, 600), kOpened, kOpened, true},
      {"small: game at the right edge -> (50,50) is free", {kSmall}, Box(566, 84, 800, 600), kOpened, kOpened, false},
      {"small: game filling the screen -> no room, stays", {kSmall}, Box(0, 0, 1366, 768), kOpened, kOpened, true},
      // 1920 × 1080.
      {"large: game at (40,40) -> right of it", {kLarge}, Box(40, 40, 800, 600), kOpened, Box(840, 40, kWidth, kHeight), false},
      {"large: game centred -> (50,50) is free", {kLarge}, Box(560, 240, 800, 600), kOpened, kOpened, false},
      {"large: game at the right edge -> (50,50) is free", {kLarge}, Box(1120, 240, 800, 600), kOpened, kOpened, false},
      {"large: game filling the screen -> no room, stays", {kLarge}, Box(0, 0, 1920, 1080), kOpened, kOpened, true},
      {"large: game centred over the window's home -> right of it", {kLarge}, Box(560, 240, 800, 600),
       Box(600, 300, kWidth, kHeight), Box(1360, 240, kWidth, kHeight), false, 600, 300},
      // Which side.
      {"right too narrow -> left", {kSmall}, Box(500, 40, 800, 600), Box(600, 100, kWidth, kHeight),
       Box(170, 40, kWidth, kHeight), false, 600, 100},
      {"a wide low game -> below", {kSmall}, Box(0, 0, 1366, 300), kOpened, Box(0, 300, kWidth, kHeight), false},
      {"a wide game low on the screen -> above", {kSmall}, Box(0, 400, 1366, 328), Box(50, 450, kWidth, kHeight),
       Box(0, 142, kWidth, kHeight), false, 50, 450},
      {"beside, moved along the side into the work area", {kSmall}, Box(40, 600, 800, 600), Box(50, 650, kWidth, kHeight),
       Box(840, 470, kWidth, kHeight), false, 50, 650},
      // Two monitors: the game's own first, then the other.
      {"two: game filling the primary -> on the second", {kLarge, Monitor(1920, 0, 1366, 768)}, Box(0, 0, 1920, 1080),
       kOpened, Box(1920, 0, kWidth, kHeight), false},
      {"two: second on the left -> at its right edge", {kLarge, Monitor(-1366, 0, 1366, 768)}, Box(0, 0, 1920, 1080),
       kOpened, Box(-330, 0, kWidth, kHeight), false},
      {"two: game mostly on the second, room there", {kLarge, Monitor(1920, 0, 1366, 768)}, Box(1900, 40, 800, 600),
       Box(1950, 50, kWidth, kHeight), Box(2700, 40, kWidth, kHeight), false, 1950, 50},
      {"two: game spanning both, left on its own monitor", {kLarge, Monitor(1920, 0, 1366, 768)}, Box(1500, 100, 800, 600),
       Box(1400, 50, kWidth, kHeight), Box(1170, 100, kWidth, kHeight), false, 1400, 50},
      {"two: both filled -> no room, stays", {kLarge, Monitor(1920, 0, 1366, 768)}, Box(0, 0, 3286, 1080), kOpened,
       kOpened, true},
      // Taskbars on every edge.
      {"taskbar on the left", {Monitor(0, 0, 1366, 768, Bar::kLeft, 60)}, Box(40, 40, 800, 600), kOpened,
       Box(840, 40, kWidth, kHeight), false},
      {"taskbar on the top: not under it", {Monitor(0, 0, 1366, 768, Bar::kTop, 30)}, Box(0, 0, 800, 600), kOpened,
       Box(800, 30, kWidth, kHeight), false},
      {"taskbar on the right takes the room", {Monitor(0, 0, 1366, 768, Bar::kRight, 300)}, Box(40, 40, 800, 600),
       kOpened, kOpened, true},
      {"taskbar on the bottom takes the room below", {Monitor(0, 0, 1366, 768, Bar::kBottom, 200)}, Box(0, 0, 1366, 400),
       kOpened, kOpened, true},
      // The user's own place.
      {"under the game, home free -> home", {kLarge}, Box(900, 40, 800, 600), Box(1000, 100, kWidth, kHeight),
       Box(1200, 700, kWidth, kHeight), false, 1200, 700},
      {"clear of the game away from home (another program moved it) -> stays", {kLarge}, Box(900, 40, 800, 600),
       Box(100, 700, kWidth, kHeight), Box(100, 700, kWidth, kHeight), false, 1200, 700},
      {"home under the game, here free -> stays", {kLarge}, Box(40, 40, 800, 600), Box(900, 40, kWidth, kHeight),
       Box(900, 40, kWidth, kHeight), false},
      {"under the game, home on a monitor gone -> beside the game", {kLarge}, Box(40, 40, 800, 600), kOpened,
       Box(840, 40, kWidth, kHeight), false, 2500, 100},
      // Off every screen, and games anywhere.
      {"window and home off every screen -> beside the game", {kSmall}, Box(40, 40, 800, 600),
       Box(3000, 50, kWidth, kHeight), Box(840, 40, kWidth, kHeight), false, 3000, 50},
      {"game off-screen -> nothing moves", {kSmall}, Box(-5000, -5000, 800, 600), kOpened, kOpened, false},
      {"game minimised (-32000) -> nothing moves", {kSmall}, Box(-32000, -32000, 160, 28), kOpened, kOpened, false},
      {"game spanning the whole range -> no room", {kSmall}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kOpened,
       kOpened, true},
      {"game at the range's edge beside the window", {kSmall}, {-2147483000, 0, 100, 600}, kOpened,
       Box(100, 0, kWidth, kHeight), false},
      {"no monitors read -> stays", {}, Box(40, 40, 800, 600), kOpened, kOpened, true},
  };
}

// Each case runs on its own; `SCOPED_TRACE` names the failing case.
TEST(WindowPlacement, DesktopsAndGames) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The input lists the displays, whether the game is shown, the game, the window where it is
    // now, and the home corner.
    const Placement placed = PlaceOutsideGame({c.displays, true, c.game, c.window, c.homeLeft, c.homeTop});
    EXPECT_EQ(Edges(placed.rect), Edges(c.expected));
    EXPECT_EQ(placed.underGame, c.underGame);
  }
}

// Small random desktops (one to three monitors side by side, stacked or
// apart, a taskbar on any edge), games of any size anywhere and windows
// anywhere, against a search of every place in every work area.
bool SharesPixel(const ScreenRect& a, const ScreenRect& b) {
  // Edges are half-open: rectangles that only touch, such as a right edge and a left edge both at
  // 840, share no pixel.
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// Edges count as inside, so a rectangle equal to `outer` is within it.
bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST(WindowPlacement, RandomDesktopsAgainstEveryPlace) {
  // The fixed seed makes every run check the same 3000 desktops.
  std::mt19937 random(37);
  auto between = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  for (int round = 0; round < 3000; ++round) {
    std::vector<DisplayArea> displays;
    // Each monitor is placed right of or below the previous one, with a gap of 0 to 10. Monitors
    // may touch, leave gaps or miss each other's rows, and taskbars are 0 to 5 px thick.
    const int count = between(1, 3);
    int32_t x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
      const int32_t width = between(20, 60), height = between(15, 40);
      displays.push_back(Monitor(x, y, width, height, static_cast<Bar>(between(0, 3)), between(0, 5)));
      if (between(0, 1) == 0) {
        x += width + between(0, 10);
      } else {
        y += height + between(0, 10);
      }
    }
    // The window may start partly or wholly off every screen, and may be larger than a work area.
    const ScreenRect window = Box(between(-40, 140), between(-40, 140), between(3, 20), between(3, 15));
    // A game of width or height 0 shares no pixel with anything.
    const ScreenRect game = Box(between(-80, 160), between(-80, 160), between(0, 120), between(0, 100));
    // One round in six has the game hidden, when nothing counts as under it.
    const bool gameShown = between(0, 5) != 0;
    const int32_t homeLeft = between(-40, 140), homeTop = between(-40, 140);
    const Placement placed = PlaceOutsideGame({displays, gameShown, game, window, homeLeft, homeTop});

    SCOPED_TRACE("round " + std::to_string(round));
    const ScreenRect& rect = placed.rect;
    // The window's size is always kept; only its position changes.
    ASSERT_EQ(rect.right - rect.left, window.right - window.left);
    ASSERT_EQ(rect.bottom - rect.top, window.bottom - window.top);
    auto onScreen = [&](const ScreenRect& r) {
      for (const DisplayArea& d : displays) {
        if (SharesPixel(r, d.work)) return true;
      }
      return false;
    };
    auto clear = [&](const ScreenRect& r) { return !gameShown || !SharesPixel(r, game); };
    // Every round has at least one monitor, and the result must overlap some work area.
    ASSERT_TRUE(onScreen(rect)) << ::testing::PrintToString(Edges(rect));
    // `underGame` must be true exactly when the result shares a pixel with a shown game.
    ASSERT_EQ(placed.underGame, !clear(rect));

    const ScreenRect home = Box(homeLeft, homeTop, window.right - window.left, window.bottom - window.top);
    // The current place wins first, and the home comes next, when it is clear and on a screen.
    if (clear(window) && onScreen(window)) {
      ASSERT_EQ(Edges(rect), Edges(window));
      continue;
    }
    if (clear(home) && onScreen(home)) {
      ASSERT_EQ(Edges(rect), Edges(home));
      continue;
    }
    // Tries every top-left corner in every work area and stops at the first spot that fits wholly
    // inside and is clear.
    bool room = false;
    for (const DisplayArea& d : displays) {
      for (int32_t top = d.work.top; !room && top <= d.work.bottom; ++top) {
        for (int32_t left = d.work.left; !room && left <= d.work.right; ++left) {
          const ScreenRect spot = Box(left, top, window.right - window.left, window.bottom - window.top);
          room = Within(spot, d.work) && clear(spot);
        }
      }
    }
    // When such a spot exists, the result must be clear and fit wholly inside one work area,
    // though not necessarily at the spot found here.
    if (room) {
      ASSERT_FALSE(placed.underGame) << "room was found at some place";
      bool inOneWorkArea = false;
      for (const DisplayArea& d : displays) inOneWorkArea = inOneWorkArea || Within(rect, d.work);
      ASSERT_TRUE(inOneWorkArea) << ::testing::PrintToString(Edges(rect));
    } else {
      // No room (or a window larger than every work area): it stays where
      // it is, under the game when it was (checked above).
      if (onScreen(window)) {
        // Only a window that was on a screen must stay exactly put. An off-screen window with no
        // room is checked only by the assertions above.
        ASSERT_EQ(Edges(rect), Edges(window));
      }
    }
  }
}

}  // namespace
}  // namespace velmora
