// Owners of the Win32 handles the plug-in opens: each closes its handle with
// the matching function when it goes out of scope.
#pragma once

#include <windows.h>

#include <memory>

namespace velmora::plugin {

struct FileCloser {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
// Holds null rather than INVALID_HANDLE_VALUE; use OpenedFile() to convert.
using UniqueFile = std::unique_ptr<void, FileCloser>;
inline UniqueFile OpenedFile(HANDLE file) {
  return UniqueFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<HKEY__, KeyCloser>;

struct ScreenDcReleaser {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
using ScreenDc = std::unique_ptr<HDC__, ScreenDcReleaser>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<HDC__, MemoryDcDeleter>;

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using UniqueBitmap = std::unique_ptr<HBITMAP__, BitmapDeleter>;

// Selects a GDI object into a device context and puts the previous one back.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  bool Selected() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A VARIANT that is cleared when it goes out of scope.
struct OwnedVariant {
  VARIANT value;
  OwnedVariant() { VariantInit(&value); }
  ~OwnedVariant() { VariantClear(&value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};

}  // namespace velmora::plugin
