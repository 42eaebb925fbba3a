// velmora-uipics OUTDIR: writes the pictures of the mode windows — the
// background artwork, the teal strip (and the status line's, as wide as a
// mode window), the toggle check boxes and the minimise and close buttons.
// Integer arithmetic and a fixed JPEG quality, so every run writes the same
// bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tools/pictures/bmp_file.h"

namespace {

using velmora::pictures::Canvas;
using velmora::pictures::Rgb;

uint8_t Mix(int a, int b, int t, int range) { return static_cast<uint8_t>(a + (b - a) * t / range); }

Rgb Blend(Rgb a, Rgb b, int t, int range) { return {Mix(a.r, b.r, t, range), Mix(a.g, b.g, t, range), Mix(a.b, b.b, t, range)}; }

// A thick line by stepping along the longer axis.
void Line(Canvas& c, int x0, int y0, int x1, int y1, int thickness, Rgb colour) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  for (int i = 0; i <= steps; ++i) {
    const int x = x0 + (steps ? dx * i / steps : 0), y = y0 + (steps ? dy * i / steps : 0);
    for (int oy = -thickness / 2; oy <= thickness / 2; ++oy)
      for (int ox = -thickness / 2; ox <= thickness / 2; ++ox) c.Set(x + ox, y + oy, colour);
  }
}

bool WriteJpeg(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> rgb;
  for (const Rgb& p : c.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
  return stbi_write_jpg(path.c_str(), c.width, c.height, 3, rgb.data(), 92) != 0;
}

bool WriteBmp(const std::string& path, const Canvas& c) {
  const std::vector<uint8_t> out = velmora::pictures::EncodeBmp(c);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

bool Inside(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// A night road under a coloured sky, laid out around the mode windows'
// controls (positions in the picture's own pixels, the picture box's
// origin). The labels are black, so everything from the title down to the
// F11 line sits on a calm light panel; the red F3 line sits on the plain,
// almost black ground, the only dark enough for red text to stand out. The
// stars, the road and the lights keep to the right-hand side, away from
// every label and control, with a margin for the smooth scaling at high DPI.
constexpr int kPanelLeft = 22, kPanelTop = 2, kPanelRight = 230, kPanelBottom = 136;  // labels: x 32-218, y 8-128
constexpr int kHorizon = 150;
constexpr int kVanishX = 292;
constexpr Rgb kGround{4, 4, 10};

// Half the road's width on row y (0 at the horizon).
int RoadHalfWidth(int y) { return (y - kHorizon) * 66 / 122; }

Canvas Background() {
  Canvas c(361, 272, {0, 0, 0});
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (y < kHorizon) {
        c.at(x, y) = Blend({14, 18, 56}, {104, 44, 128}, y, kHorizon);
      } else {
        // The last of the sky's glow fades into the ground within 24 rows.
        c.at(x, y) = y < kHorizon + 24 ? Blend({44, 20, 60}, kGround, y - kHorizon, 24) : kGround;
      }
    }

  // Stars, only right of the panel and clear of the minimise and close
  // buttons (x 256-328, y 2-26).
  for (int i = 0; i < 14; ++i) {
    const int x = 240 + (i * 53) % 116, y = 32 + (i * 37) % 100;
    c.Set(x, y, {235, 235, 255});
    if (i % 3 == 0) c.Set(x + 1, y, {180, 180, 220}), c.Set(x, y + 1, {180, 180, 220});
  }
  // A crescent moon in the upper right corner, right of the close button.
  for (int y = 36; y <= 60; ++y)
    for (int x = 332; x <= 356; ++x) {
      const int outer = (x - 344) * (x - 344) + (y - 48) * (y - 48), inner = (x - 349) * (x - 349) + (y - 45) * (y - 45);
      if (outer <= 100 && inner > 81) c.Set(x, y, {250, 240, 200});
    }
  // City lights along the horizon, right of the panel.
  const Rgb lights[] = {{255, 200, 90}, {120, 220, 255}, {255, 120, 180}};
  for (int x = 242; x < 358; x += 7) c.Set(x, kHorizon - 2 - (x / 7) % 3, lights[(x / 7) % 3]);

  // The road runs from the horizon to the lower edge right of the F3 line
  // and its toggle (which end at x 224).
  for (int y = kHorizon; y < c.height; ++y) {
    const int half = RoadHalfWidth(y);
    for (int x = kVanishX - half; x <= kVanishX + half; ++x) c.Set(x, y, Blend({52, 50, 62}, {30, 30, 38}, y - kHorizon, 122));
    c.Set(kVanishX - half, y, {200, 200, 210});
    c.Set(kVanishX + half, y, {200, 200, 210});
    if ((y / 10) % 2 == 0 && half > 4) c.Set(kVanishX, y, {240, 220, 110});
  }

  // The panel: one light colour with rounded corners and a thin rim.
  const Rgb panel{238, 241, 250}, rim{176, 184, 222};
  constexpr int kRadius = 6;
  for (int y = kPanelTop; y < kPanelBottom; ++y)
    for (int x = kPanelLeft; x < kPanelRight; ++x) {
      const int cx = std::clamp(x, kPanelLeft + kRadius, kPanelRight - 1 - kRadius);
      const int cy = std::clamp(y, kPanelTop + kRadius, kPanelBottom - 1 - kRadius);
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 > kRadius * kRadius) continue;
      c.at(x, y) = d2 > (kRadius - 1) * (kRadius - 1) || !Inside(x, y, kPanelLeft + 1, kPanelTop + 1, kPanelRight - 1,
                                                                 kPanelBottom - 1)
                       ? rim
                       : panel;
    }
  return c;
}

Canvas CheckBox(bool checked) {
  Canvas c(15, 15, {255, 255, 255});
  for (int i = 0; i < 15; ++i) {
    c.Set(i, 0, {110, 110, 110}), c.Set(i, 14, {110, 110, 110});
    c.Set(0, i, {110, 110, 110}), c.Set(14, i, {110, 110, 110});
  }
  if (checked) {
    Line(c, 3, 7, 6, 10, 2, {0, 160, 40});
    Line(c, 6, 10, 11, 3, 2, {0, 160, 40});
  }
  return c;
}

Canvas Minimise(Rgb face, Rgb sign) {
  Canvas c(41, 20, face);
  Line(c, 14, 13, 26, 13, 2, sign);
  return c;
}

Canvas Close(int width, int height, Rgb face) {
  Canvas c(width, height, face);
  const int cx = width / 2, cy = height / 2;
  Line(c, cx - 5, cy - 5, cx + 5, cy + 5, 2, {255, 255, 255});
  Line(c, cx - 5, cy + 5, cx + 5, cy - 5, 2, {255, 255, 255});
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-uipics OUTDIR\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  const bool ok =
      WriteJpeg(out + "background.jpg", Background()) && WriteJpeg(out + "strip.jpg", Canvas(272, 39, {170, 226, 220})) &&
      WriteJpeg(out + "status_strip.jpg", Canvas(336, 41, {170, 226, 220})) &&
      WriteBmp(out + "check_off.bmp", CheckBox(false)) && WriteBmp(out + "check_on.bmp", CheckBox(true)) &&
      WriteJpeg(out + "minimise_normal.jpg", Minimise({200, 200, 200}, {60, 60, 60})) &&
      WriteJpeg(out + "minimise_hover.jpg", Minimise({225, 225, 225}, {30, 30, 30})) &&
      WriteJpeg(out + "minimise_pressed.jpg", Minimise({160, 160, 160}, {20, 20, 20})) &&
      WriteJpeg(out + "close_normal.jpg", Close(35, 21, {150, 150, 150})) &&
      WriteJpeg(out + "close_hover.jpg", Close(37, 20, {220, 40, 40})) &&
      WriteJpeg(out + "close_pressed.jpg", Close(37, 21, {140, 20, 20}));
  if (!ok) {
    std::perror("velmora-uipics");
    return 1;
  }
  return 0;
}
