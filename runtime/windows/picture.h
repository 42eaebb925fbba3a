// Pictures of picture boxes and picture buttons: JPEG or BMP files decoded
// once, then drawn at their natural size scaled to the window's DPI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "win32/handles.h"

namespace velmora::runtime::win {

struct ControlPicture {
  std::vector<uint8_t> pixels;  // decoded BGRA rows, top row first; empty when there is no picture or it did not decode
  int width = 0;                // of the decoded picture
  int height = 0;
  win32::OwnedBitmap bitmap;    // the picture at the window's DPI (ScalePicture)
  int shownWidth = 0;
  int shownHeight = 0;
};

ControlPicture DecodePicture(std::span<const uint8_t> file);

// Makes the bitmap shown at `dpi`: the natural size scaled by dpi / 96 with a
// smooth filter, the decoded pixels unchanged at 96 DPI. A picture too large
// to scale is not shown.
void ScalePicture(ControlPicture& picture, UINT dpi);

// Draws the shown bitmap with its top-left corner at (x, y); the DC's
// clipping cuts what lies outside the control.
void DrawPicture(HDC dc, const ControlPicture& picture, int x, int y);

}  // namespace velmora::runtime::win
