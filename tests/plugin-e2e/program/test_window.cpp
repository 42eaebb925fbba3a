#include "tests/plugin-e2e/program/test_window.h"

#include <cstring>

namespace velmora::plugin::testing {
namespace {

constexpr wchar_t kClassName[] = L"VelmoraPluginTestWindow";

void RegisterClassOnce() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window after creation
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  RegisterClassW(&windowClass);  // fails harmlessly when already registered
}

bool ScreenPixelIs(int x, int y, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return pixel == colour;
}

}  // namespace

void PumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
}

TestWindow::TestWindow(int left, int top, int width, int height,
                       std::vector<PlacedPicture> pictures)
    : rect_{left, top, left + width, top + height}, pictures_(std::move(pictures)) {
  RegisterClassOnce();
  window_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, L"plug-in test", WS_POPUP, left, top,
                            width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
}

TestWindow::~TestWindow() {
  if (window_) DestroyWindow(window_);
  PumpMessages(50);
}

bool TestWindow::ShowAndWaitUntilVisible() {
  if (!window_) return false;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  UpdateWindow(window_);
  // A corner pixel is background wherever the pictures are placed away from it.
  const int probeX = rect_.right - 1;
  const int probeY = rect_.bottom - 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    PumpMessages(30);
    if (ScreenPixelIs(probeX, probeY, kBackground)) {
      InvalidateRect(window_, nullptr, TRUE);
      UpdateWindow(window_);
      PumpMessages(100);
      return true;
    }
  }
  return false;
}

const std::vector<KeyMessage>& TestWindow::WaitForKeyMessages(size_t count, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (keys_.size() < count && GetTickCount() - start < timeoutMs) PumpMessages(10);
  return keys_;
}

void TestWindow::Paint(HDC dc) const {
  RECT client;
  GetClientRect(window_, &client);
  HBRUSH brush = CreateSolidBrush(kBackground);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  for (const PlacedPicture& picture : pictures_) {
    const std::vector<uint8_t>& file = picture.bmpFile;
    if (file.size() < 54) continue;
    BITMAPINFOHEADER header;
    std::memcpy(&header, file.data() + 14, sizeof(header));
    uint32_t pixelOffset;
    std::memcpy(&pixelOffset, file.data() + 10, sizeof(pixelOffset));
    if (pixelOffset >= file.size()) continue;
    BITMAPINFO info{};
    info.bmiHeader = header;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    SetDIBitsToDevice(dc, picture.x, picture.y, header.biWidth, height, 0, 0, 0, height,
                      file.data() + pixelOffset, &info, DIB_RGB_COLORS);
  }
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (self) self->Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (self) self->keys_.push_back({message, wParam, lParam, GetMessageTime()});
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace velmora::plugin::testing
