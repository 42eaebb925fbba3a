/*
 * Owns the practice game's window and its back buffer. Messages reach Handle through the static
 * Procedure, which finds the object stored when the window is created. Present is the only path
 * that draws: it refreshes the frame offset, makes sure a 32-bit DIB matches the client size, has
 * PaintStage fill its pixels, draws GDI labels over them, repaints the screen at once and then
 * reports the time to the game. WM_PAINT only copies the buffer. Key messages become KeyEvents for
 * the game, and the game's answer decides whether to repaint.
 */
#include "practice/stage_window.h"

#include <cstdio>
#include <string>

namespace practice {
namespace {

constexpr wchar_t kClassName[] = L"VelmoraPracticeStage";
constexpr wchar_t kTitle[] = L"GameApp - Velmora practice stage";

// Formats a rectangle as "left,top,right,bottom" for the log.
std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Tahoma at the given pixel height and weight, requested without antialiasing; the caller owns the
// returned font.
HFONT MakeFont(int height, int weight) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

}  // namespace

StageWindow::StageWindow(Game& game, const StagePictures& pictures, Clock clock, LogLine log)
    : game_(game), pictures_(pictures), clock_(std::move(clock)), log_(std::move(log)) {}

bool StageWindow::Open(HINSTANCE instance, std::optional<Point> at) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &StageWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);

  // The fonts exist before the window, so the first Present can draw labels.
  titleFont_.reset(MakeFont(30, FW_BOLD));
  labelFont_.reset(MakeFont(16, FW_BOLD));
  Point place = at.value_or(Point{40, 40});
  // 800 x 600 is the outer size; with no thick frame or maximize box the user cannot resize the
  // window.
  HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                place.x, place.y, kWindowWidth, kWindowHeight, nullptr, nullptr, instance, this);
  if (window == nullptr) return false;
  // window_ is set only after creation returns, so messages sent during creation fall through to
  // DefWindowProcW.
  window_.reset(window);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  // Paints the first frame straight away instead of waiting for a paint message.
  Present();
  return true;
}

LRESULT CALLBACK StageWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // Stored on the first message, so every later message can find the object.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<StageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Cleared on the last message, so nothing afterwards reaches the object through this window.
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (self == nullptr || !self->window_ || message == WM_NCDESTROY) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT StageWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_.get();
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      OnKey(message, wparam, lparam);
      // Alt+F4 still closes; F10 and other system keys must not open the menu.
      if (message == WM_SYSKEYDOWN && wparam == VK_F4) break;
      return 0;
    case WM_LBUTTONDOWN:
      // Logged as an outer offset, like the places the scenario draws at:
      // a test sees which window a click on the screen reached.
      log_(clock_(), "mouse down x=" + std::to_string(static_cast<short>(LOWORD(lparam)) + frame_.x) +
                         " y=" + std::to_string(static_cast<short>(HIWORD(lparam)) + frame_.y));
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // The whole buffer is copied; before the first buffer exists nothing is drawn.
      if (bufferDc_) BitBlt(dc, 0, 0, bufferWidth_, bufferHeight_, bufferDc_.get(), 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased so the window is never cleared between blits, which would
      // make it flicker.
      return 1;
    case WM_MOVE:
    case WM_SIZE:
      // Repaints so the new outer rectangle is logged; during creation, before any buffer exists,
      // Open's own Present does this instead.
      if (bufferDc_) Present();
      return 0;
    case WM_CLOSE:
      // The window is not destroyed here; the owner polls closed() and decides.
      closed_ = true;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void StageWindow::OnKey(UINT message, WPARAM wparam, LPARAM lparam) {
  KeyEvent key;
  key.ms = clock_();
  key.tick = static_cast<unsigned>(GetMessageTime());
  key.vk = static_cast<int>(wparam);
  // Scan code from bits 16 to 23, extended flag from bit 24 and previous key state from bit 30,
  // which counts as a repeat only on a key-down.
  key.scan = static_cast<int>((lparam >> 16) & 0xFF);
  key.extended = (lparam >> 24) & 1;
  key.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  key.repeat = key.down && ((lparam >> 30) & 1);
  key.system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  // Repaints only when the game reports that something it shows has changed.
  if (game_.Key(key)) Present();
}

void StageWindow::UpdateFrame() {
  HWND window = window_.get();
  RECT outer{};
  GetWindowRect(window, &outer);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  // Client origin on screen minus the outer top-left, e.g. outer (40, 40) with client at (43, 66)
  // gives frame (3, 26).
  frame_ = {client.x - outer.left, client.y - outer.top};
  // Logs only when the outer rectangle changes, not on every frame.
  if (!EqualRect(&outer, &outer_)) {
    outer_ = outer;
    RECT inner{};
    GetClientRect(window, &inner);
    OffsetRect(&inner, client.x, client.y);
    log_(clock_(), "window outer=" + RectText(outer) + " client=" + RectText(inner) +
                       " frame=" + std::to_string(frame_.x) + "," + std::to_string(frame_.y));
  }
}

void StageWindow::EnsureBuffer(int width, int height) {
  // The existing buffer is reused while the client size stays the same.
  if (bufferDc_ && width == bufferWidth_ && height == bufferHeight_) return;
  // The DC goes before its bitmap, so the bitmap is never deleted while it is still selected.
  bufferDc_.reset();
  buffer_.reset();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, matching Canvas rows; 32-bit BI_RGB pixels read as
  // 0x00RRGGBB.
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  buffer_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bufferDc_.reset(CreateCompatibleDC(nullptr));
  // On any failure all three are cleared together, so Present stops at its pixel check.
  if (!buffer_ || !bufferDc_ || bits == nullptr) {
    bufferDc_.reset();
    buffer_.reset();
    bufferPixels_ = nullptr;
    return;
  }
  // With the bitmap selected, GDI text and BitBlt work on the same memory that PaintStage writes.
  SelectObject(bufferDc_.get(), buffer_.get());
  bufferPixels_ = static_cast<uint32_t*>(bits);
  bufferWidth_ = width;
  bufferHeight_ = height;
}

void StageWindow::PaintLabels(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  // Takes outer offsets like the painter and shifts them by the frame; the font is restored after
  // each string.
  auto text = [&](HFONT font, COLORREF colour, int x, int y, const std::wstring& words) {
    velmora::win32::Selected selected(dc, font);
    SetTextColor(dc, colour);
    TextOutW(dc, x - frame_.x, y - frame_.y, words.c_str(), static_cast<int>(words.size()));
  };
  const Summary& s = game_.summary();
  text(titleFont_.get(), RGB(255, 220, 120), 250, 120, L"DANCE  PRACTICE");
  text(labelFont_.get(), RGB(200, 200, 255), 620, 62, L"Rows   " + std::to_wstring(s.rowsRight) + L" / " +
                                                            std::to_wstring(s.rowsRight + s.rowsWrong + s.rowsMissed));
  text(labelFont_.get(), RGB(200, 200, 255), 620, 82, L"Beats  " + std::to_wstring(s.beatsHit) + L" / " +
                                                            std::to_wstring(s.beatsHit + s.beatsMissed));
  text(labelFont_.get(), RGB(230, 230, 255), 210, 487, L"STEP");
  text(labelFont_.get(), RGB(230, 230, 255), 50, 572, L"HOLD");
  // Compares an optional value, so this is true only while a prompt is shown and it is the close
  // mark.
  if (game_.view().prompt == Prompt::Close) {
    text(labelFont_.get(), RGB(255, 255, 255), 392, 193, L"Round over");
    text(labelFont_.get(), RGB(30, 40, 90), 400, 250, L"Press Enter to continue");
  }
}

void StageWindow::Present() {
  HWND window = window_.get();
  if (window == nullptr) return;
  UpdateFrame();
  RECT client{};
  GetClientRect(window, &client);
  EnsureBuffer(client.right, client.bottom);
  if (bufferPixels_ == nullptr) return;
  PaintStage({bufferPixels_, bufferWidth_, bufferHeight_}, frame_, game_.view(), pictures_);
  // Flushing between the direct pixel writes and the GDI text, and after the text, keeps batched
  // GDI work and the raw pixel writes in order.
  GdiFlush();
  PaintLabels(bufferDc_.get());
  GdiFlush();
  InvalidateRect(window, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT at once, so the frame is on screen before Painted is timestamped.
  UpdateWindow(window);
  // The game hears the time only after the frame is on screen.
  game_.Painted(clock_());
}

}  // namespace practice
