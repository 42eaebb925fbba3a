// A screen capture that keeps its resources between looks.
//
// Capturing needs an open screen (a screen and a memory device context) and
// a 32-bit buffer of the rectangle's size. Making and freeing them on every
// look was the largest single cost of a search (the arrow play looks about
// 25 times a second), so they are made once and kept: the buffer until the
// captured size changes, everything until the display changes (the virtual
// screen's rectangle or its colour depth) or a step of a capture fails. A
// failed look finds nothing and frees what it holds; the next look makes
// everything again. So a refused capture (a locked or switched desktop, a
// mode change under way) costs one look and never leaves a stale or leaked
// resource.
//
// Portable: the system comes through a CapturePort, so the rules run
// natively on a simulated screen. A KeptCapture serves one look at a time;
// plugin/look_pool.h gives each concurrent look its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "vision/find.h"

namespace velmora::plugin {

// The virtual screen (every monitor) in screen coordinates, as the system
// gives it.
struct ScreenArea {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// The system's side of a capture. The port owns what it opens and makes;
// its destructor frees whatever it still holds.
class CapturePort {
 public:
  virtual ~CapturePort() = default;

  // The virtual screen now.
  virtual ScreenArea Screen() = 0;
  // Opens the screen for copying; false when the system refuses.
  virtual bool Open() = 0;
  // Bits per pixel of the open screen.
  virtual int Depth() = 0;
  // A new 32-bit buffer of top-down rows (4 bytes per pixel, B G R unused),
  // replacing the previous one; its bits, or null when the system refuses.
  // Only while the screen is open.
  virtual uint8_t* MakeBuffer(int width, int height) = 0;
  // Copies the screen's [x, x + width) x [y, y + height) to the buffer,
  // which has exactly that size; false when the system refuses.
  virtual bool Copy(int x, int y, int width, int height) = 0;
  // Frees the buffer and closes the screen.
  virtual void Close() = 0;
};

class KeptCapture {
 public:
  explicit KeptCapture(std::unique_ptr<CapturePort> port);
  KeptCapture(const KeptCapture&) = delete;
  KeptCapture& operator=(const KeptCapture&) = delete;

  // Captures [left, right) x [top, bottom) clipped to the virtual screen
  // (right and bottom exclusive; corners may be any values). The pixels,
  // valid until the next Capture; nothing when the rectangle misses the
  // screen or the capture failed.
  std::optional<vision::Region> Capture(long left, long top, long right, long bottom);

 private:
  void Drop();

  std::unique_ptr<CapturePort> port_;
  bool open_ = false;
  ScreenArea openScreen_;  // the screen and depth the open resources were made for
  int openDepth_ = 0;
  uint8_t* bits_ = nullptr;  // the buffer, while there is one
  int width_ = 0;
  int height_ = 0;
};

}  // namespace velmora::plugin
