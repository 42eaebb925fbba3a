// Paints the stage into a pixel buffer of the window's client area. The
// watched places are painted exactly; everything else is scenery.
#pragma once

#include <cstdint>

#include "practice/bitmap.h"
#include "practice/game.h"
#include "practice/stage_layout.h"

namespace practice {

struct Canvas {
  uint32_t* pixels = nullptr;  // 0x00RRGGBB, rows top to bottom
  int width = 0;
  int height = 0;
};

struct StagePictures {
  Bitmap arrows[5];  // by picture number 1 to 4
  Bitmap start, ready, close;
  const Bitmap& Of(Prompt prompt) const {
    return prompt == Prompt::Close ? close : prompt == Prompt::Ready ? ready : start;
  }
};

inline constexpr uint32_t kStripColour = 0x141A38;  // the dance strip, under the arrows' magenta
inline constexpr uint32_t kBeatBright = 0xFFD23C;
inline constexpr uint32_t kBeatDark = 0x2A1450;
inline constexpr uint32_t kHoldOn = 0x00B45A;   // red exactly 0
inline constexpr uint32_t kHoldOff = 0xFF5A28;  // red exactly 255
inline constexpr uint32_t kLobbyFace = 0xC8D4E6;
inline constexpr uint32_t kDialogTitle = 0x2E4C9A;

// `frame` is the client area's top-left as an outer offset: a place at outer
// offset (x, y) is painted at client (x - frame.x, y - frame.y).
void PaintStage(Canvas canvas, Point frame, const StageView& view, const StagePictures& pictures);

}  // namespace practice
