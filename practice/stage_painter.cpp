/*
 * Paints one frame of the stage in layers: scenery, the dance strip with the current row, the beat
 * gauge, the hold lamp and, last, any prompt, so each later layer covers the earlier ones. Every
 * coordinate is an outer window offset. Painter subtracts the frame offset and drops pixels that
 * fall outside the canvas, so shapes may lie partly under the title bar or off the edge. Colours
 * are 0x00RRGGBB throughout.
 */
#include "practice/stage_painter.h"

#include <algorithm>
#include <cmath>

namespace practice {
namespace {

// Blends per channel, weight/total of the way from a to b, with integer truncation; e.g. red 0x00
// toward 0xFF at 1/4 gives 63. The top byte of the result is always 0.
uint32_t Mix(uint32_t a, uint32_t b, int weight, int total) {
  auto channel = [&](int shift) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<uint32_t>(ca + (cb - ca) * weight / total) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Drawing in outer offsets, clipped to the canvas.
class Painter {
 public:
  Painter(Canvas canvas, Point frame) : canvas_(canvas), frame_(frame) {}

  // Every drawing call ends here, so clipping happens once, after the shift from outer offsets to
  // canvas pixels.
  void Set(int x, int y, uint32_t colour) {
    x -= frame_.x;
    y -= frame_.y;
    if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return;
    canvas_.pixels[static_cast<size_t>(y) * canvas_.width + x] = colour;
  }

  void Fill(Rect r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) Set(x, y, colour);
  }

  void VerticalGradient(Rect r, uint32_t top, uint32_t bottom) {
    // Dividing by rows - 1 lets the last row reach the bottom colour exactly; the max keeps a
    // one-row rect from dividing by zero.
    int height = std::max(r.bottom - r.top - 1, 1);
    for (int y = r.top; y < r.bottom; ++y) Fill({r.left, y, r.right, y + 1}, Mix(top, bottom, y - r.top, height));
  }

  // A one-pixel border drawn inside r, not around it.
  void Frame(Rect r, uint32_t colour) {
    Fill({r.left, r.top, r.right, r.top + 1}, colour);
    Fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill({r.right - 1, r.top, r.right, r.bottom}, colour);
  }

  // Pixels on the circle itself count, so a disc spans 2 * radius + 1 pixels across.
  void Disc(int cx, int cy, int radius, uint32_t colour) {
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x)
        if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, colour);
  }

  // A soft cone of light from (cx, 0) widening downwards, brightening what lies under it.
  void Spotlight(int cx, int bottom, int spread, uint32_t tint) {
    // Blends straight into the canvas rather than through Set, because each pixel moves a quarter
    // of the way toward the tint. Rows are outer offsets from 0, so rows under the title bar are
    // skipped by the bounds test below.
    for (int y = 0; y < bottom; ++y) {
      // Half-width grows from 4 at the top to 4 + spread at the bottom; e.g. spread 120, bottom
      // 430, y 215 gives 64.
      int half = 4 + spread * y / bottom;
      for (int x = cx - half; x <= cx + half; ++x) {
        int px = x - frame_.x, py = y - frame_.y;
        if (px < 0 || py < 0 || px >= canvas_.width || py >= canvas_.height) continue;
        uint32_t& pixel = canvas_.pixels[static_cast<size_t>(py) * canvas_.width + px];
        pixel = Mix(pixel, tint, 1, 4);
      }
    }
  }

  // Copies a picture pixel for pixel; magenta shows `backdrop` instead.
  void Picture(const Bitmap& picture, int left, int top, uint32_t backdrop) {
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        uint32_t colour = picture.At(x, y);
        // Magenta is swapped for the colour the picture sits on, so arrows on the strip show
        // kStripColour exactly around their shapes.
        Set(left + x, top + y, colour == kMagenta ? backdrop : colour);
      }
  }

 private:
  Canvas canvas_;
  Point frame_;
};

void PaintScenery(Painter& p) {
  // The three spotlights overlap in places, and each blends over the ones before it.
  p.VerticalGradient({0, 0, kWindowWidth, 420}, 0x0A0626, 0x3A1466);
  p.Spotlight(160, 430, 120, 0xFF66CC);
  p.Spotlight(400, 430, 150, 0x66CCFF);
  p.Spotlight(640, 430, 120, 0xFFE066);
  // Stars over the back wall.
  for (int i = 0; i < 60; ++i) {
    // A fixed formula rather than randomness, so the stars land in the same places every frame: x
    // in 0..799, y in 40..339.
    int x = (i * 137 + 41) % kWindowWidth, y = 40 + (i * 71) % 300;
    p.Set(x, y, 0xE8E8FF);
  }
  // Speaker stacks left and right of the stage.
  for (int side : {0, 1}) {
    int left = side == 0 ? 150 : 610;
    p.Fill({left, 250, left + 40, 410}, 0x16121E);
    for (int k = 0; k < 3; ++k) {
      p.Disc(left + 20, 280 + k * 50, 15, 0x3A3446);
      p.Disc(left + 20, 280 + k * 50, 7, 0x0C0A10);
    }
  }
  // The dancer: a silhouette in the middle of the stage.
  p.Disc(400, 300, 16, 0x1A0E2C);
  p.Fill({384, 318, 416, 380}, 0x1A0E2C);
  p.Fill({372, 322, 384, 360}, 0x1A0E2C);
  p.Fill({416, 300, 428, 340}, 0x1A0E2C);
  p.Fill({386, 380, 398, 418}, 0x1A0E2C);
  p.Fill({402, 380, 414, 418}, 0x1A0E2C);
  // The floor: a checkerboard of lit tiles.
  for (int y = 420; y < kWindowHeight; y += 20)
    for (int x = 0; x < kWindowWidth; x += 40) {
      // Tiles alternate by the parity of column plus row.
      bool lit = ((x / 40) + (y / 20)) % 2 == 0;
      p.Fill({x, y, x + 40, y + 20}, lit ? 0x4A2A7A : 0x2A1850);
      p.Frame({x, y, x + 40, y + 20}, 0x1A1030);
    }
}

void PaintDanceStrip(Painter& p, const StageView& view, const StagePictures& pictures) {
  // Filled before the strip, so only a 4-pixel ring of the outline stays visible.
  Rect outline{kDanceStrip.left - 4, kDanceStrip.top - 4, kDanceStrip.right + 4, kDanceStrip.bottom + 4};
  p.Fill(outline, 0x8A7CC8);
  // The strip colour must stay exact, as it is one of the watched places.
  p.Fill(kDanceStrip, kStripColour);
  for (const PlacedArrow& placed : view.row) {
    p.Picture(pictures.arrows[static_cast<int>(placed.arrow)], placed.x, placed.y, kStripColour);
  }
}

void PaintBeatGauge(Painter& p, bool dark) {
  // A bar lying across both beat points, just above the strip.
  p.Fill({456, 484, 532, 506}, 0x0C0818);
  // The bar's colour alone tells dark from bright; there is no in-between.
  p.Fill({460, 487, 528, 503}, dark ? kBeatDark : kBeatBright);
}

void PaintHoldLamp(Painter& p, bool hold) {
  p.Fill({18, 568, 44, 594}, 0x0C0818);
  // Lit and unlit colours have red at 0 and 255, the two extremes.
  p.Fill({21, 571, 41, 591}, hold ? kHoldOn : kHoldOff);
}

void PaintPrompt(Painter& p, Prompt prompt, const StagePictures& pictures) {
  Point place = PromptPlace(prompt);
  const Bitmap& picture = pictures.Of(prompt);
  // The close mark sits on a dialog's title bar, and the title colour doubles as the picture's
  // backdrop.
  if (prompt == Prompt::Close) {
    // A result dialog whose title bar carries the close mark.
    p.Fill({380, 184, 604, 330}, 0xE8ECF4);
    p.Frame({380, 184, 604, 330}, 0x1A2A5A);
    p.Fill({381, 185, 603, 218}, kDialogTitle);
    p.Picture(picture, place.x, place.y, kDialogTitle);
    return;
  }
  // An outer frame 2 pixels wider on each side, then the lobby face, then the picture on that
  // face.
  p.Fill({place.x - 6, place.y - 5, place.x + picture.width + 6, place.y + picture.height + 5}, 0x6A7C9C);
  p.Fill({place.x - 4, place.y - 3, place.x + picture.width + 4, place.y + picture.height + 3}, kLobbyFace);
  p.Picture(picture, place.x, place.y, kLobbyFace);
}

}  // namespace

void PaintStage(Canvas canvas, Point frame, const StageView& view, const StagePictures& pictures) {
  Painter p(canvas, frame);
  PaintScenery(p);
  PaintDanceStrip(p, view, pictures);
  PaintBeatGauge(p, view.beatDark);
  PaintHoldLamp(p, view.hold);
  // Painted last, so a prompt covers whatever lies under it.
  if (view.prompt) PaintPrompt(p, *view.prompt, pictures);
}

}  // namespace practice
