// Pictures of picture boxes and picture buttons: JPEG or BMP files decoded
// into bitmaps that are drawn at their natural size.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/windows/handles.h"

namespace velmora::runtime::win {

struct Picture {
  OwnedBitmap bitmap;  // empty when there is no picture or it could not be decoded
  int width = 0;
  int height = 0;
};

Picture DecodePicture(std::span<const uint8_t> file);

// Draws the picture with its top-left corner at (x, y); the DC's clipping cuts
// what lies outside the control.
void DrawPicture(HDC dc, const Picture& picture, int x, int y);

}  // namespace velmora::runtime::win
