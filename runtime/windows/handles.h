// Owners of Win32 handles: each closes its handle exactly once.
#pragma once

#include <windows.h>

#include <utility>

namespace velmora::runtime::win {

// A move-only owner of one handle. Handle{} is the empty value, and a Close object is
// default-constructed each time a handle is closed.
template <class Handle, class Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  // The other's handle is taken before our old one is closed, so moving an owner onto itself keeps
  // its handle open.
  Owned& operator=(Owned&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  // Gives up ownership without closing; the caller must close the returned handle.
  Handle release() { return std::exchange(handle_, Handle{}); }
  // Closes the current handle, if there is one, before holding the new one; an empty owner closes
  // nothing.
  void reset(Handle handle = Handle{}) {
    if (handle_) Close{}(handle_);
    handle_ = handle;
  }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  Handle handle_{};
};

struct CloseWindow {
  void operator()(HWND h) const { DestroyWindow(h); }
};
struct CloseGdiObject {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct CloseIcon {
  void operator()(HICON h) const { DestroyIcon(h); }
};
struct CloseMemoryDc {
  void operator()(HDC h) const { DeleteDC(h); }
};

using OwnedWindow = Owned<HWND, CloseWindow>;
using OwnedBitmap = Owned<HBITMAP, CloseGdiObject>;
using OwnedFont = Owned<HFONT, CloseGdiObject>;
using OwnedBrush = Owned<HBRUSH, CloseGdiObject>;
using OwnedIcon = Owned<HICON, CloseIcon>;
using OwnedMemoryDc = Owned<HDC, CloseMemoryDc>;

// A window's DC from GetDC, released on scope exit.
class WindowDc {
 public:
  // With a null HWND, GetDC returns the screen's DC, which the font and DPI lookups use.
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    // The DC is released only when GetDC gave one.
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &paint_); }
  // EndPaint is always called, so the update region is validated even if drawing stops early.
  ~PaintDc() { EndPaint(hwnd_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class Selected {
 public:
  // SelectObject returns the object held before, which the destructor puts back. An object must be
  // selected out before it is deleted.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, previous_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace velmora::runtime::win
