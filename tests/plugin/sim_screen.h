// A simulated virtual screen behind the plug-in's capture port: its pixels,
// its area and colour depth, refusals on demand, and a count of what the
// ports hold, so a test sees every screen opened and buffer made, and every
// one left behind. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/kept_capture.h"
#include "vision/find.h"

namespace velmora::plugin::testing {

class SimScreen {
 public:
  enum class Step { kOpen, kBuffer, kCopy };

  SimScreen(ScreenArea area, int depth);

  // A new display mode: every pixel is the background colour afterwards.
  void SetMode(ScreenArea area, int depth);
  // Fills the screen with a pattern of its own for `seed`.
  void Paint(uint32_t seed);
  // Draws the picture's top-left at screen position (x, y), magenta left out.
  void Draw(const vision::Picture& picture, int x, int y);
  // The next `count` attempts of the step fail (a locked screen refuses copies).
  void Refuse(Step step, int count);

  ScreenArea Area() const;
  // The screen's pixels in [x, x + width) x [y, y + height), 4 bytes each.
  std::vector<uint8_t> PixelsAt(int x, int y, int width, int height) const;

  int ScreensOpen() const;
  int BuffersLive() const;
  int ScreensOpened() const;  // since the start
  int BuffersMade() const;

  std::unique_ptr<CapturePort> MakePort();

 private:
  int Counted(const int& counter) const;  // one of the counters below, read under the lock
  friend class SimCapture;
  struct Mode {
    ScreenArea area;
    int depth = 0;
  };

  bool Refused(Step step);  // with lock_ held
  size_t Offset(int x, int y) const;  // of screen position (x, y) in bgra_, with lock_ held

  mutable std::mutex lock_;
  Mode mode_;
  std::vector<uint8_t> bgra_;
  int refusals_[3] = {};
  int screensOpen_ = 0, buffersLive_ = 0, screensOpened_ = 0, buffersMade_ = 0;
};

}  // namespace velmora::plugin::testing
