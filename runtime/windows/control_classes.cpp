#include "runtime/windows/control_classes.h"

#include <commctrl.h>

#include "runtime/windows/accessible_toggle.h"
#include "runtime/windows/events.h"
#include "runtime/windows/window_class.h"

namespace velmora::runtime::win {
namespace {

Control* CreatedControl(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// WM_NCCREATE of our classes: the control comes as the creation parameter.
void KeepControl(HWND hwnd, LPARAM lParam) {
  auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

void FillWithFace(HWND hwnd, HDC dc);

void PaintPictureBox(HWND hwnd, HDC dc) {
  FillWithFace(hwnd, dc);
  if (const Control* box = CreatedControl(hwnd)) DrawPicture(dc, box->picture, 0, 0);
}

// Paints what the parent shows under this control, so the control can draw
// over it as if it had no background.
void PaintParentBackground(HWND hwnd, HDC dc) {
  HWND parent = GetParent(hwnd);
  POINT origin{0, 0};
  MapWindowPoints(hwnd, parent, &origin, 1);
  POINT previous;
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

// Draws the label's window text, which the text property sets (and which
// every program can read and set like any label's).
void PaintTransparentLabel(HWND hwnd, HDC dc) {
  PaintParentBackground(hwnd, dc);
  const Control* label = CreatedControl(hwnd);
  const int length = GetWindowTextLengthW(hwnd);
  if (label == nullptr || length <= 0) return;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  RECT client;
  GetClientRect(hwnd, &client);
  const OpenWindow* window = OpenWindowOf(hwnd);
  if (window == nullptr) return;
  win32::Selected font(dc, window->font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, label->colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

// A label with a clicked event takes the mouse (others let it through to the
// window beneath, so a frameless window is dragged by them).
bool Clickable(const Control* control) {
  if (control == nullptr || control->unit->type != form::kTransparentLabel) return false;
  for (const form::Binding& binding : control->unit->bindings) {
    if (binding.event == form::kCreatedOrClicked) return true;
  }
  return false;
}

void RunClicked(HWND hwnd, Control& control) {
  OpenWindow* window = OpenWindowOf(hwnd);
  if (window == nullptr) return;
  RunEvent(*window, static_cast<size_t>(&control - window->controls.data()), form::kCreatedOrClicked);
}

// A control that paints itself whole (no background erase), also into a
// parent's print request, and lets the mouse through to the window beneath,
// so a frameless window is dragged by it. A picture box may hold other
// controls: it passes their notifications on.
template <void (*Paint)(HWND, HDC), bool kHoldsControls>
LRESULT CALLBACK SelfPaintedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_NCCREATE:
      KeepControl(hwnd, lParam);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      win32::PaintDc paint(hwnd);
      Paint(hwnd, paint.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETTEXT: {
      // A label shows its new text, whoever set it.
      const LRESULT set = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return set;
    }
    case WM_NCHITTEST:
      return Clickable(CreatedControl(hwnd)) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETCURSOR:
      if (!Clickable(CreatedControl(hwnd))) break;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_LBUTTONUP:
      if (Control* control = CreatedControl(hwnd); Clickable(control)) RunClicked(hwnd, *control);
      return 0;
    case WM_GETFONT: {
      // The font it paints with, so the label's text can be measured.
      const OpenWindow* window = OpenWindowOf(hwnd);
      return window ? reinterpret_cast<LRESULT>(window->font.get()) : 0;
    }
    default:
      if (kHoldsControls && HandleControlMessage(hwnd, message, wParam, lParam, result)) return result;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A web page view only holds its address (its window text).
LRESULT CALLBACK WebPageViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void FillWithFace(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

// A group box draws only its frame; with the window clipping its children,
// nothing else would paint the inside.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, ContainerProc, id);
      break;
    case WM_ERASEBKGND:
      FillWithFace(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PRINTCLIENT:
      FillWithFace(hwnd, reinterpret_cast<HDC>(wParam));
      break;
  }
  LRESULT result = 0;
  if (HandleControlMessage(hwnd, message, wParam, lParam, result)) return result;
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// A two-state button's on/off property, as it shows it.
bool ToggleOn(HWND hwnd, const Control& button) {
  const OpenWindow* window = OpenWindowOf(hwnd);
  if (window == nullptr) return false;
  return Windows().store.Number(window->description->id, button.unit->id, kPropertyOnOff).value_or(0) == 1;
}

LRESULT CALLBACK PictureButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data) {
  auto* button = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_NCDESTROY:
      if (button->toggle) ClearToggleAnnotation(hwnd);
      RemoveWindowSubclass(hwnd, PictureButtonProc, id);
      break;
    // An owner-drawn button keeps no check state of its own: a two-state one
    // answers with the state it draws, so other programs read what the user
    // sees.
    case BM_GETCHECK:
      if (button->toggle) return ToggleOn(hwnd, *button) ? BST_CHECKED : BST_UNCHECKED;
      break;
    case BM_GETSTATE:
      if (button->toggle) {
        const LRESULT others = DefSubclassProc(hwnd, message, wParam, lParam) & ~LRESULT{BST_CHECKED};
        return others | (ToggleOn(hwnd, *button) ? BST_CHECKED : 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the owner drawing covers the whole button
    case WM_MOUSEMOVE:
      if (!button->hover) {
        button->hover = true;
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      button->hover = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterControlClasses(HINSTANCE instance) {
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  RegisterWindowClass(instance, kPictureBoxClass, SelfPaintedProc<PaintPictureBox, true>, nullptr);
  RegisterWindowClass(instance, kTransparentLabelClass, SelfPaintedProc<PaintTransparentLabel, false>, nullptr);
  RegisterWindowClass(instance, kWebPageViewClass, WebPageViewProc, GetSysColorBrush(COLOR_WINDOW));
}

void MakeContainer(HWND groupBox) { SetWindowSubclass(groupBox, ContainerProc, 0, 0); }

void TrackPictureButton(Control& button) {
  SetWindowSubclass(button.hwnd, PictureButtonProc, 0, reinterpret_cast<DWORD_PTR>(&button));
  ShowToggleState(button);
}

void ShowToggleState(const Control& button) {
  if (!button.toggle || !button.hwnd) return;
  InvalidateRect(button.hwnd, nullptr, FALSE);
  AnnotateToggle(button.hwnd, ToggleOn(button.hwnd, button));
}

void DrawPictureButton(const Control& button, const DRAWITEMSTRUCT& item, bool on) {
  // Two-state: the on picture exactly when the property is on, whoever set
  // it. Push: pressed, then pointer over, then normal; a missing picture
  // falls back to the normal one.
  size_t face = 0;
  if (button.toggle) {
    face = on ? 2 : 0;
  } else if (item.itemState & ODS_SELECTED) {
    face = 2;
  } else if (button.hover) {
    face = 1;
  }
  if (!button.faces[face].bitmap) face = 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  DrawPicture(item.hDC, button.faces[face], item.rcItem.left, item.rcItem.top);
}

}  // namespace velmora::runtime::win
