// One capture of a screen rectangle into a 32-bit top-down bitmap.
//
// The rectangle is [left, right) x [top, bottom) in virtual-screen
// coordinates: right and bottom are exclusive, so the width is right - left
// (the helper asks for left + 200 .. left + 650 to get a 450-pixel strip).
// Coordinates may be negative (monitors left of or above the primary one).
// The rectangle is clipped to the virtual screen; nothing outside it exists.
#pragma once

#include <windows.h>

#include "win32/handles.h"
#include "vision/find.h"

namespace velmora::plugin {

class ScreenCapture {
 public:
  // False when the rectangle is empty, inverted, off the screen, or the
  // capture failed.
  bool Capture(long left, long top, long right, long bottom);

  // The captured pixels; valid while this object lives and until the next Capture.
  vision::Region Pixels() const;

 private:
  win32::OwnedMemoryDc dc_;
  win32::OwnedBitmap bitmap_;
  const uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int originX_ = 0;
  int originY_ = 0;
};

}  // namespace velmora::plugin
