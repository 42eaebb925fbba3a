#include "runtime/windows/controls.h"

#include <commctrl.h>

#include "runtime/windows/control_classes.h"
#include "runtime/windows/dpi.h"
#include "runtime/text_and_folders/gbk_text.h"

namespace velmora::runtime::win {
namespace {

struct ControlWindowClass {
  const wchar_t* className = nullptr;  // null: no window (timer)
  DWORD style = 0;
  DWORD extendedStyle = 0;
  std::wstring text;
};

// Reads the unit's typed properties into the control and says which window
// class and styles it needs. A property block too short for its fields takes
// the library's defaults. Pictures are decoded here and scaled to the
// window's DPI by the caller.
ControlWindowClass Prepare(Control& control, const PropertyStore& store, uint32_t windowId) {
  const form::Unit& unit = *control.unit;
  switch (unit.type) {
    case form::kEditBox: {
      auto edit = form::ReadEditBox(unit.properties);
      control.colour = edit ? edit->backgroundColour : form::EditBoxProperties{}.backgroundColour;
      control.background.reset(CreateSolidBrush(control.colour));
      auto text = store.Text(windowId, unit.id, kPropertyText);
      return {L"EDIT", WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 0, GbkToUtf16(text.value_or(""))};
    }
    case form::kPictureBox: {
      if (auto box = form::ReadPictureBox(unit.properties)) control.picture = DecodePicture(box->picture);
      return {kPictureBoxClass, WS_CLIPCHILDREN, 0, {}};
    }
    case form::kGroupBox:
      return {L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, 0, {}};
    case form::kLabel:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0, {}};
    case form::kPushButton: {
      auto button = form::ReadPushButton(unit.properties);
      return {L"BUTTON", BS_PUSHBUTTON, 0, GbkToUtf16(button ? button->caption : "")};
    }
    case form::kRadioBox: {
      // Not an automatic radio button: clicks go through the store, which
      // keeps one selection per group of radio boxes with the same parent.
      auto radio = form::ReadRadioBox(unit.properties);
      return {L"BUTTON", BS_RADIOBUTTON, 0, GbkToUtf16(radio ? radio->caption : "")};
    }
    case form::kProgressBar:
      return {PROGRESS_CLASSW, 0, 0, {}};
    case form::kHyperlink: {
      auto link = form::ReadHyperlink(unit.properties);
      if (link) control.text = GbkToUtf16(link->target);
      return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, GbkToUtf16(link ? link->caption : "")};
    }
    case form::kTimer:
      return {};
    case form::kPictureButton: {
      if (auto button = form::ReadPictureButton(unit.properties)) {
        control.toggle = button->toggle != 0;
        control.faces[0] = DecodePicture(button->normal);
        control.faces[1] = DecodePicture(button->hover);
        control.faces[2] = DecodePicture(button->pressed);
      }
      return {L"BUTTON", BS_OWNERDRAW, 0, {}};
    }
    case form::kTransparentLabel: {
      // The text is the window's own (from the store, which the caller has
      // just reset): the label draws it, and it reads back like any label's.
      auto label = form::ReadTransparentLabel(unit.properties);
      if (label) control.colour = label->textColour;
      return {kTransparentLabelClass, 0, 0, GbkToUtf16(store.Text(windowId, unit.id, kPropertyText).value_or(""))};
    }
    case form::kWebPageView: {
      // Holds its address as its text; it loads nothing.
      auto view = form::ReadWebPageView(unit.properties);
      return {kWebPageViewClass, 0, 0, GbkToUtf16(view ? view->address : "")};
    }
    default:
      return {};  // a unit type we do not know gets no window
  }
}

void ScalePictures(Control& control, UINT dpi) {
  ScalePicture(control.picture, dpi);
  for (ControlPicture& face : control.faces) ScalePicture(face, dpi);
}

class Creator {
 public:
  explicit Creator(OpenWindow& window) : window_(window), state_(window.controls.size()) {}

  void CreateAll() {
    for (size_t i = 1; i < window_.controls.size(); ++i) Create(i);
  }

 private:
  enum class Progress { kNotYet, kCreating, kDone };

  // The window of unit `index`'s parent, creating the parent first when it
  // comes later in unit order. A parent that is missing, has no window, or
  // would make a cycle gives the top-level window.
  HWND ParentWindow(size_t index) {
    const uint32_t parentId = window_.controls[index].unit->parent;
    HWND top = window_.hwnd.get();
    if (parentId == 0) return top;
    for (size_t i = 1; i < window_.controls.size(); ++i) {
      if (window_.controls[i].unit->id != parentId) continue;
      if (state_[i] == Progress::kCreating) return top;
      Create(i);
      return window_.controls[i].hwnd ? window_.controls[i].hwnd : top;
    }
    return top;
  }

  void Create(size_t index) {
    if (state_[index] != Progress::kNotYet) return;
    state_[index] = Progress::kCreating;
    WindowsState& state = Windows();
    Control& control = window_.controls[index];
    const form::Unit& unit = *control.unit;
    HWND parent = ParentWindow(index);
    ControlWindowClass windowClass = Prepare(control, state.store, window_.description->id);
    ScalePictures(control, window_.dpi);

    if (unit.type == form::kTimer) {
      auto timer = form::ReadTimer(unit.properties);
      if (timer && timer->interval > 0) SetTimer(window_.hwnd.get(), kFirstTimerId + index, timer->interval, nullptr);
    } else if (windowClass.className != nullptr) {
      DWORD style = WS_CHILD | WS_CLIPSIBLINGS | windowClass.style;
      if (unit.flags & form::kVisible) style |= WS_VISIBLE;
      if (unit.flags & form::kTabStop) style |= WS_TABSTOP;
      const ScaledRect rect = ScaledRectOf(unit, window_.dpi);
      control.hwnd = CreateWindowExW(windowClass.extendedStyle, windowClass.className, windowClass.text.c_str(), style, rect.left, rect.top,
                                     rect.width, rect.height, parent,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(kFirstControlId + index)),
                                     state.instance, &control);
      if (control.hwnd != nullptr) {
        // Later units lie over earlier ones (the strip over the frame's group box).
        SetWindowPos(control.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window_.font.get()), FALSE);
        if (unit.type == form::kGroupBox) MakeContainer(control.hwnd);
        if (unit.type == form::kPictureButton) TrackPictureButton(control);
        if (unit.type == form::kRadioBox) ShowStoredValue(window_, index, kPropertySelected, 0);
      }
    }
    state_[index] = Progress::kDone;
  }

  OpenWindow& window_;
  std::vector<Progress> state_;
};

}  // namespace

void CreateControls(OpenWindow& window) { Creator(window).CreateAll(); }

void RescaleControls(OpenWindow& window) {
  for (size_t i = 1; i < window.controls.size(); ++i) {
    Control& control = window.controls[i];
    ScalePictures(control, window.dpi);
    if (!control.hwnd) continue;
    const ScaledRect rect = ScaledRectOf(*control.unit, window.dpi);
    SetWindowPos(control.hwnd, nullptr, rect.left, rect.top, rect.width, rect.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window.font.get()), FALSE);
  }
}

void ShowStoredValue(OpenWindow& window, size_t unitIndex, int32_t property, intptr_t value) {
  if (unitIndex >= window.controls.size()) return;
  WindowsState& state = Windows();
  const uint32_t windowId = window.description->id;
  Control& control = window.controls[unitIndex];
  const form::Unit& unit = *control.unit;
  if (KindOf(unit.type, property) == PropertyKind::kNone) return;
  if (property == kPropertyVisible) {
    const bool shown = state.store.Number(windowId, unit.id, kPropertyVisible).value_or(1) != 0;
    if (control.hwnd) ShowWindow(control.hwnd, shown ? SW_SHOWNA : SW_HIDE);
    return;
  }
  switch (unit.type) {
    case form::kWindow: {
      HWND hwnd = window.hwnd.get();
      if (value == kWindowMinimised && !IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
      if (value == kWindowMaximised && !IsZoomed(hwnd)) ShowWindow(hwnd, SW_MAXIMIZE);
      if (value == kWindowNormal && (IsIconic(hwnd) || IsZoomed(hwnd))) ShowWindow(hwnd, SW_RESTORE);
      break;
    }
    case form::kEditBox: {
      if (!control.hwnd) break;
      // Only on a real change: setting the text moves the caret and raises
      // EN_CHANGE, which stores the text again.
      std::wstring wanted = GbkToUtf16(state.store.Text(windowId, unit.id, kPropertyText).value_or(""));
      std::wstring shown(static_cast<size_t>(GetWindowTextLengthW(control.hwnd)) + 1, L'\0');
      shown.resize(static_cast<size_t>(GetWindowTextW(control.hwnd, shown.data(), static_cast<int>(shown.size()))));
      if (shown != wanted) SetWindowTextW(control.hwnd, wanted.c_str());
      break;
    }
    case form::kPictureButton:
      ShowToggleState(control);
      break;
    case form::kTransparentLabel:
      if (!control.hwnd) break;
      SetWindowTextW(control.hwnd, GbkToUtf16(state.store.Text(windowId, unit.id, kPropertyText).value_or("")).c_str());
      InvalidateRect(control.hwnd, nullptr, FALSE);
      break;
    case form::kRadioBox:
      // Selecting one clears the others of its group: show the whole group.
      for (Control& other : window.controls) {
        if (other.unit->type != form::kRadioBox || other.unit->parent != unit.parent || !other.hwnd) continue;
        const int32_t selected = state.store.Number(windowId, other.unit->id, kPropertySelected).value_or(0);
        SendMessageW(other.hwnd, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      break;
    default:
      break;
  }
}

void MoveFocusInTabOrder(OpenWindow& window, const Control* from, bool backwards) {
  const size_t count = window.controls.size();
  size_t start = 0;  // the window's own unit, which has no control window
  if (from != nullptr && from >= window.controls.data() && from < window.controls.data() + count) {
    start = static_cast<size_t>(from - window.controls.data());
  }
  for (size_t step = 1; step < count; ++step) {
    Control& next = window.controls[backwards ? (start + count - step) % count : (start + step) % count];
    if (!next.hwnd || !(next.unit->flags & form::kTabStop) || !IsWindowVisible(next.hwnd) ||
        !IsWindowEnabled(next.hwnd)) {
      continue;
    }
    SetFocus(next.hwnd);
    if (next.unit->type == form::kEditBox) SendMessageW(next.hwnd, EM_SETSEL, 0, -1);
    return;
  }
}

}  // namespace velmora::runtime::win
