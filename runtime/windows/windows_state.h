// The state of the runtime's windows, reached through Windows(), and the open
// windows with their controls. Everything but the property store and
// the pending work is touched only on the user-interface thread.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app_image/form_segment.h"
#include "runtime/windows/dpi_scale.h"
#include "runtime/windows/picture.h"
#include "runtime/windows/property_store.h"
#include "runtime/windows/switch_events.h"
#include "runtime/windows/window_library.h"
#include "win32/handles.h"

namespace velmora::runtime::win {

// Child-window identifier of unit i is kFirstControlId + i.
inline constexpr int kFirstControlId = 100;
// Timer identifier of unit i (on the top-level window) is kFirstTimerId + i.
inline constexpr UINT_PTR kFirstTimerId = 100;

struct Control {
  const form::Unit* unit = nullptr;
  HWND hwnd = nullptr;           // a child window: Windows destroys it with its top-level window
  ControlPicture picture;        // picture box
  std::array<ControlPicture, 3> faces;  // picture button: normal or off, pointer over, pressed or on
  bool toggle = false;           // picture button: two-state style
  bool hover = false;            // picture button: the pointer is over it
  COLORREF colour = 0;           // edit box background; transparent label text
  win32::OwnedBrush background;  // edit box background
  std::wstring text;             // hyperlink target
};

struct OpenWindow : std::enable_shared_from_this<OpenWindow> {
  const form::Window* description = nullptr;
  win32::OwnedWindow hwnd;        // released at WM_NCDESTROY
  std::vector<Control> controls;  // one per unit in unit order; [0] is the window's own unit
  win32::OwnedIcon bigIcon, smallIcon;
  UINT dpi = kBaseDpi;            // the DPI the window and its controls are laid out for
  win32::OwnedFont font;          // the controls' font at that DPI
  bool framed = true;
  int runningEvents = 0;          // event routines of this window now on the stack
  bool destroyRequested = false;  // destroy once they have returned
  bool closing = false;           // WM_DESTROY has been seen
  RECT dragStart{};               // where the window was when the user began to move it
};

// Work posted to the user-interface thread by other threads.
struct PendingWork {
  enum class Kind { kApply, kDestroy, kCreate, kCall, kFlash };  // kCall: value is a void() routine
  Kind kind = Kind::kApply;
  uint32_t window = 0, unit = 0;
  int32_t property = 0;
  intptr_t value = 0;
};

struct WindowsState {
  // Windows still open at exit are destroyed without running their events.
  ~WindowsState() { auto closing = std::move(open); }

  WindowHost host{};
  std::atomic<void* (*)(size_t)> allocateText{&std::malloc};
  PropertyStore store;
  SwitchEvents switchEvents{store};  // told of every on/off write by the store
  std::atomic<DWORD> uiThread{0};
  HINSTANCE instance = nullptr;
  std::wstring fontFace;  // of every window's font
  win32::OwnedWindow workWindow;  // message-only window that runs pending work
  bool comJoined = false;         // the thread has joined COM's multithreaded apartment
  std::vector<std::shared_ptr<OpenWindow>> open;
  std::mutex pendingMutex;
  std::vector<PendingWork> pending;
};

// The one instance, made on first use.
WindowsState& Windows();

// The open (not closing) window with this identifier, or null.
OpenWindow* FindOpenWindow(uint32_t windowId);
// The open window that `hwnd` is or lies in, or null.
OpenWindow* OpenWindowOf(HWND hwnd);
// The control whose child window is `hwnd`, or null.
Control* ControlOf(HWND hwnd);

}  // namespace velmora::runtime::win
