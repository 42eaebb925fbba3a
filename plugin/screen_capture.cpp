#include "plugin/screen_capture.h"

#include <algorithm>
#include <cstdint>

namespace velmora::plugin {

bool ScreenCapture::Capture(long left, long top, long right, long bottom) {
  bitmap_.reset();
  bits_ = nullptr;
  width_ = height_ = 0;

  // 64-bit arithmetic: the corners may be any 32-bit values.
  const int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int64_t screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int64_t screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const int64_t x0 = std::max<int64_t>(left, screenLeft);
  const int64_t y0 = std::max<int64_t>(top, screenTop);
  const int64_t x1 = std::min<int64_t>(right, screenRight);
  const int64_t y1 = std::min<int64_t>(bottom, screenBottom);
  if (x1 <= x0 || y1 <= y0) return false;
  const int width = static_cast<int>(x1 - x0);
  const int height = static_cast<int>(y1 - y0);

  win32::WindowDc screen(nullptr);
  if (!screen) return false;
  if (!dc_) dc_.reset(CreateCompatibleDC(screen.get()));
  if (!dc_) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win32::OwnedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return false;

  {
    win32::Selected selection(dc_.get(), bitmap.get());
    if (!selection) return false;
    // CAPTUREBLT includes layered windows (the game may draw its prompts in one).
    if (!BitBlt(dc_.get(), 0, 0, width, height, screen.get(), static_cast<int>(x0),
                static_cast<int>(y0), SRCCOPY | CAPTUREBLT)) {
      return false;
    }
  }
  GdiFlush();  // the bits must be complete before they are read directly

  bitmap_ = std::move(bitmap);
  bits_ = static_cast<const uint8_t*>(bits);
  width_ = width;
  height_ = height;
  originX_ = static_cast<int>(x0);
  originY_ = static_cast<int>(y0);
  return true;
}

vision::Region ScreenCapture::Pixels() const {
  vision::Region region;
  if (!bits_) return region;
  region.width = width_;
  region.height = height_;
  region.bgra = {bits_, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4};
  region.originX = originX_;
  region.originY = originY_;
  return region;
}

}  // namespace velmora::plugin
