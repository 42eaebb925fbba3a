/*
 * Implements the simulated screen and the capture ports it makes. Each SimCapture works on its
 * SimScreen's pixels, counters and single lock. A port must be opened, given a buffer, and then
 * copied at the buffer's size; EXPECT checks record any other order, a size mismatch, or an area
 * off the screen. Open stores the display mode, so if SetMode changes the mode before Copy, the
 * copy reports success with zeroed pixels. Pixels are kept row by row at 4 bytes each, placed
 * relative to the area's top-left by Offset, and refusals count down per step.
 */
#include "tests/plugin/sim_screen.h"

#include <gtest/gtest.h>

namespace velmora::plugin::testing {

// One look's port: an open screen remembers the display mode (area and
// depth) it was opened in. Copying through a screen opened in another mode
// reports success but gives wrong pixels, the worst a system could do with a
// stale context.
class SimCapture final : public CapturePort {
 public:
  explicit SimCapture(SimScreen& screen) : screen_(screen) {}
  // Closing here keeps the screen's counters right for a port destroyed without Close.
  ~SimCapture() override { Close(); }

  ScreenArea Screen() override {
    std::lock_guard guard(screen_.lock_);
    return screen_.mode_.area;
  }

  bool Open() override {
    std::lock_guard guard(screen_.lock_);
    // The check only records a failure. A second Open still counts, so ScreensOpen stays one
    // higher after the single Close.
    EXPECT_FALSE(open_) << "a screen opened over one still open: the first leaks";
    if (screen_.Refused(SimScreen::Step::kOpen)) return false;
    open_ = true;
    openArea_ = screen_.mode_.area;
    openDepth_ = screen_.mode_.depth;
    ++screen_.screensOpen_;
    ++screen_.screensOpened_;
    return true;
  }

  int Depth() override {
    std::lock_guard guard(screen_.lock_);
    EXPECT_TRUE(open_) << "the depth of a screen not open";
    return screen_.mode_.depth;
  }

  uint8_t* MakeBuffer(int width, int height) override {
    std::lock_guard guard(screen_.lock_);
    EXPECT_TRUE(open_) << "a buffer without an open screen";
    // Any earlier buffer is freed first, so each port holds at most one and BuffersLive counts it
    // once.
    FreeBuffer();
    if (!open_ || width <= 0 || height <= 0 || screen_.Refused(SimScreen::Step::kBuffer)) return nullptr;
    // Filled with 0xAB so that bytes a copy never wrote differ from the zeros of a stale mode.
    buffer_ = std::make_unique<std::vector<uint8_t>>(size_t(width) * height * 4, 0xAB);
    width_ = width;
    height_ = height;
    ++screen_.buffersLive_;
    ++screen_.buffersMade_;
    return buffer_->data();
  }

  bool Copy(int x, int y, int width, int height) override {
    std::lock_guard guard(screen_.lock_);
    EXPECT_TRUE(open_ && buffer_) << "a copy without an open screen and a buffer";
    EXPECT_TRUE(width == width_ && height == height_) << "a copy of another size than the buffer";
    const ScreenArea& area = screen_.mode_.area;
    // The sums are taken in 64 bits so x + width cannot overflow int.
    EXPECT_TRUE(x >= area.left && y >= area.top && int64_t{x} + width <= int64_t{area.left} + area.width &&
                int64_t{y} + height <= int64_t{area.top} + area.height)
        << "a copy reaching off the screen";
    // The EXPECTs above only record failures; this check stops a bad copy before it reads the
    // screen.
    if (!open_ || !buffer_ || width != width_ || height != height_ || screen_.Refused(SimScreen::Step::kCopy)) {
      return false;
    }
    // For example, a port opened at depth 32 and then switched to depth 16 gets a zeroed buffer
    // and a success result.
    if (openArea_ != screen_.mode_.area || openDepth_ != screen_.mode_.depth) {
      std::fill(buffer_->begin(), buffer_->end(), 0);
      return true;
    }
    for (int row = 0; row < height; ++row) {
      const uint8_t* from = &screen_.bgra_[screen_.Offset(x, y + row)];
      // Buffer rows are packed at width * 4 bytes each. With the area's left at -1920, x = -1920
      // reads from the start of its screen row.
      std::copy(from, from + size_t(width) * 4, buffer_->data() + size_t(row) * width * 4);
    }
    return true;
  }

  void Close() override {
    std::lock_guard guard(screen_.lock_);
    FreeBuffer();
    // A second Close finds open_ false and changes no count.
    if (open_) --screen_.screensOpen_;
    open_ = false;
  }

 private:
  void FreeBuffer() {  // with the screen's lock held
    if (buffer_) --screen_.buffersLive_;
    buffer_.reset();
    width_ = height_ = 0;
  }

  SimScreen& screen_;
  bool open_ = false;
  ScreenArea openArea_;
  int openDepth_ = 0;
  std::unique_ptr<std::vector<uint8_t>> buffer_;  // freed when replaced, so old bits do not stay valid
  int width_ = 0, height_ = 0;
};

SimScreen::SimScreen(ScreenArea area, int depth) { SetMode(area, depth); }

void SimScreen::SetMode(ScreenArea area, int depth) {
  std::lock_guard guard(lock_);
  mode_ = {area, depth};
  bgra_.assign(size_t(area.width) * area.height * 4, 0);
  // The bytes run B, G, R, then a fourth, so i + 1 is the green byte.
  for (size_t i = 0; i < bgra_.size(); i += 4) bgra_[i + 1] = 0x60;  // a dark green background
}

void SimScreen::Paint(uint32_t seed) {
  std::lock_guard guard(lock_);
  // Each byte comes from the top of a fresh multiply-add step, so the same seed always gives the
  // same pixels.
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < bgra_.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bgra_[i] = static_cast<uint8_t>(state >> 24);
  }
}

void SimScreen::Draw(const vision::Picture& picture, int x, int y) {
  std::lock_guard guard(lock_);
  const ScreenArea& area = mode_.area;
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const uint8_t* colour = &picture.bgr[(size_t(py) * picture.width + px) * 3];
      // Magenta is 255, 0, 255 in either byte order; those pixels leave the screen as it was.
      if (colour[0] == 255 && colour[1] == 0 && colour[2] == 255) continue;
      const int sx = x + px, sy = y + py;
      if (sx < area.left || sy < area.top || sx >= area.left + area.width || sy >= area.top + area.height) continue;
      // Only three bytes are written, so each pixel's fourth byte keeps its value.
      std::copy(colour, colour + 3, &bgra_[Offset(sx, sy)]);
    }
  }
}

void SimScreen::Refuse(Step step, int count) {
  std::lock_guard guard(lock_);
  refusals_[static_cast<int>(step)] = count;
}

ScreenArea SimScreen::Area() const {
  std::lock_guard guard(lock_);
  return mode_.area;
}

std::vector<uint8_t> SimScreen::PixelsAt(int x, int y, int width, int height) const {
  std::lock_guard guard(lock_);
  std::vector<uint8_t> pixels;
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = &bgra_[Offset(x, y + row)];
    // Rows come back packed at width * 4 bytes each, the same layout a port's buffer gets.
    pixels.insert(pixels.end(), from, from + size_t(width) * 4);
  }
  return pixels;
}

// Taking the counter by reference lets it be read under the lock rather than copied before the
// lock is taken.
int SimScreen::Counted(const int& counter) const {
  std::lock_guard guard(lock_);
  return counter;
}

int SimScreen::ScreensOpen() const { return Counted(screensOpen_); }
int SimScreen::BuffersLive() const { return Counted(buffersLive_); }
int SimScreen::ScreensOpened() const { return Counted(screensOpened_); }
int SimScreen::BuffersMade() const { return Counted(buffersMade_); }

std::unique_ptr<CapturePort> SimScreen::MakePort() { return std::make_unique<SimCapture>(*this); }

bool SimScreen::Refused(Step step) {
  // Refuse(kCopy, 2) makes the next two copies fail and the third go ahead; a count of 0 refuses
  // nothing.
  int& left = refusals_[static_cast<int>(step)];
  if (left == 0) return false;
  --left;
  return true;
}

size_t SimScreen::Offset(int x, int y) const {
  const ScreenArea& area = mode_.area;
  // With the area's left at -1920, top 0 and width 3840, position (-1920, 1) gives (1 * 3840 + 0)
  // * 4 = 15360.
  return (size_t(y - area.top) * area.width + size_t(x - area.left)) * 4;
}

}  // namespace velmora::plugin::testing
