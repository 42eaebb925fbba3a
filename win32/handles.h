// Owners of Win32 handles, shared by the runtime, the plug-in, the practice
// game and the test programs: each closes its handle exactly once, with the
// function that matches how it was opened.
#pragma once

#include <windows.h>

#include <utility>

namespace velmora::win32 {

// Holds one handle; a null handle means "none". Movable, not copyable.
template <class Handle, class Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  Handle release() { return std::exchange(handle_, Handle{}); }
  void reset(Handle handle = Handle{}) {
    if (handle_) Close{}(handle_);
    handle_ = handle;
  }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  Handle handle_{};
};

struct WindowCloser {
  void operator()(HWND h) const { DestroyWindow(h); }
};
struct GdiObjectCloser {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct IconCloser {
  void operator()(HICON h) const { DestroyIcon(h); }
};
// DCs from CreateDC and CreateCompatibleDC.
struct CreatedDcCloser {
  void operator()(HDC h) const { DeleteDC(h); }
};
struct KernelHandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct KeyCloser {
  void operator()(HKEY h) const { RegCloseKey(h); }
};

using OwnedWindow = Owned<HWND, WindowCloser>;
using OwnedBitmap = Owned<HBITMAP, GdiObjectCloser>;
using OwnedFont = Owned<HFONT, GdiObjectCloser>;
using OwnedBrush = Owned<HBRUSH, GdiObjectCloser>;
using OwnedIcon = Owned<HICON, IconCloser>;
using OwnedMemoryDc = Owned<HDC, CreatedDcCloser>;
using OwnedDisplayDc = Owned<HDC, CreatedDcCloser>;  // CreateDC of the display
using OwnedHandle = Owned<HANDLE, KernelHandleCloser>;  // file, thread, process, snapshot
using OwnedKey = Owned<HKEY, KeyCloser>;

// CreateFile and CreateToolhelp32Snapshot report failure as
// INVALID_HANDLE_VALUE; the owner holds null then, so it tests false.
inline OwnedHandle OwnFile(HANDLE handle) {
  return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// A window's DC from GetDC (the screen's for a null window), released on
// scope exit.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &paint_); }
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
// A failed selection (null or HGDI_ERROR) restores nothing and tests false.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    if (*this) SelectObject(dc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  explicit operator bool() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace velmora::win32
