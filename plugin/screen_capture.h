// The capture port over GDI: the screen opened with CreateDC("DISPLAY"), a
// memory DC compatible with it and a 32-bit top-down DIB section, kept by
// plugin/kept_capture.h between looks.
//
// Why not the screen DC from GetDC(NULL), as a one-shot capture would use: a
// common DC must be released by the thread that got it and is freed by the
// system when that thread ends. A kept capture is used by whichever thread
// searches next (worker threads come and go), so it holds a DC it created
// itself, which belongs to the process and may be used and deleted by any
// thread, one at a time.
#pragma once

#include <windows.h>

#include "plugin/kept_capture.h"
#include "win32/handles.h"

namespace velmora::plugin {

class GdiScreenCapture final : public CapturePort {
 public:
  ScreenArea Screen() override;
  bool Open() override;
  int Depth() override;
  uint8_t* MakeBuffer(int width, int height) override;
  bool Copy(int x, int y, int width, int height) override;
  void Close() override;

 private:
  // Freed in reverse order: the bitmap (never left selected), then the DCs.
  win32::OwnedDisplayDc screen_;
  win32::OwnedMemoryDc memory_;
  win32::OwnedBitmap bitmap_;
};

}  // namespace velmora::plugin
