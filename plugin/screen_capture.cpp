#include "plugin/screen_capture.h"

namespace velmora::plugin {

ScreenArea GdiScreenCapture::Screen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool GdiScreenCapture::Open() {
  Close();
  // The whole virtual screen, in screen coordinates like GetDC(NULL)'s.
  screen_.reset(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!screen_) return false;
  memory_.reset(CreateCompatibleDC(screen_.get()));
  return static_cast<bool>(memory_);
}

int GdiScreenCapture::Depth() {
  if (!screen_) return 0;
  return GetDeviceCaps(screen_.get(), BITSPIXEL) * GetDeviceCaps(screen_.get(), PLANES);
}

uint8_t* GdiScreenCapture::MakeBuffer(int width, int height) {
  bitmap_.reset();
  if (!screen_) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) {
    bitmap_.reset();
    return nullptr;
  }
  return static_cast<uint8_t*>(bits);
}

bool GdiScreenCapture::Copy(int x, int y, int width, int height) {
  if (!screen_ || !memory_ || !bitmap_) return false;
  {
    // Selected for the copy only, so the bitmap can be freed at any time.
    win32::Selected selection(memory_.get(), bitmap_.get());
    if (!selection) return false;
    // CAPTUREBLT includes layered windows (the game may draw its prompts in one).
    if (!BitBlt(memory_.get(), 0, 0, width, height, screen_.get(), x, y, SRCCOPY | CAPTUREBLT)) return false;
  }
  GdiFlush();  // the bits must be complete before they are read directly
  return true;
}

void GdiScreenCapture::Close() {
  bitmap_.reset();
  memory_.reset();
  screen_.reset();
}

}  // namespace velmora::plugin
