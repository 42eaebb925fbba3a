/*
 * Turns the notifications that controls send to their parent into store writes and event routines,
 * and answers the owner-draw, colour and cursor messages of picture buttons, edit boxes and
 * hyperlinks. HandleControlMessage is the entry point. It passes WM_COMMAND to HandleCommand,
 * which writes the store before calling RunEvent so that a routine reads the new value. RunEvent
 * resolves the bound routine through the host and counts the routines running on the window. While
 * that count is above zero, DestroyOpenWindow only marks the window, and the destroy happens when
 * the outermost routine returns.
 */
#include "runtime/windows/events.h"

#include <shellapi.h>

#include <algorithm>

#include "runtime/windows/control_classes.h"
#include "runtime/windows/controls.h"
#include "runtime/text_and_folders/gbk_text.h"

namespace velmora::runtime::win {
namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// The buffer has room for one more character, the terminator. It is then cut to the count
// GetWindowTextW copied, so no trailing nulls remain.
std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A quick second click can arrive as BN_DOUBLECLICKED instead of BN_CLICKED; both run the click
// event.
bool IsClick(UINT code) { return code == BN_CLICKED || code == BN_DOUBLECLICKED; }

void HandleCommand(Control& control, UINT code) {
  OpenWindow* window = OpenWindowOf(control.hwnd);
  if (window == nullptr) return;
  WindowsState& state = Windows();
  const uint32_t windowId = window->description->id;
  // The control lives inside window->controls, so its offset there is its unit index.
  const size_t index = static_cast<size_t>(&control - window->controls.data());
  switch (control.unit->type) {
    case form::kEditBox:
      // Typed or written by the application (a write that changes the text):
      // the store first, so the changed event reads the new text.
      if (code == EN_CHANGE) {
        state.store.SetText(windowId, control.unit->id, kPropertyText, Utf16ToGbk(TextOf(control.hwnd)));
        RunEvent(*window, index, form::kChanged);
      }
      break;
    case form::kRadioBox:
      if (IsClick(code)) {
        // Marks this box selected. ShowStoredValue then reads the store for the whole group before
        // the routine runs.
        state.store.SetNumber(windowId, control.unit->id, kPropertySelected, 1);
        ShowStoredValue(*window, index, kPropertySelected, 1);
        RunEvent(*window, index, form::kCreatedOrClicked);
      }
      break;
    case form::kPushButton:
    case form::kPictureButton:
      // A two-state button's click does not change its on/off property: the
      // routine does.
      if (IsClick(code)) RunEvent(*window, index, form::kCreatedOrClicked);
      break;
    case form::kHyperlink:
      // The target is the constant stored in the window description, never
      // outside input.
      if (code == STN_CLICKED && !control.text.empty()) {
        ShellExecuteW(nullptr, L"open", control.text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void RunEvent(OpenWindow& window, size_t unitIndex, int32_t event) {
  if (unitIndex >= window.controls.size()) return;
  const std::vector<form::Binding>& bindings = window.controls[unitIndex].unit->bindings;
  auto binding = std::find_if(bindings.begin(), bindings.end(), [&](const form::Binding& b) { return b.event == event; });
  // Only the first binding for the event counts; a unit with none does nothing.
  if (binding == bindings.end()) return;
  const WindowHost& host = Windows().host;
  EventRoutine routine = host.resolve ? host.resolve(binding->codeOffset, host.context) : nullptr;
  if (routine == nullptr) return;

  // The routine may destroy this window: keep it alive until we are done.
  std::shared_ptr<OpenWindow> keep = window.shared_from_this();
  // This is a counter, not a flag. A routine that runs another event of the same window still
  // defers a destroy until the outermost routine returns.
  ++window.runningEvents;
  routine();
  --window.runningEvents;
  if (window.runningEvents == 0 && window.destroyRequested) DestroyOpenWindow(window);
}

void DestroyOpenWindow(OpenWindow& window) {
  // A window that is already closing, or whose HWND is gone, is left alone, so a repeated request
  // does nothing.
  if (window.closing || !window.hwnd) return;
  if (window.runningEvents > 0) {
    window.destroyRequested = true;
    return;
  }
  // WM_NCDESTROY drops the window from the open list; `window` may be gone after this.
  DestroyWindow(window.hwnd.get());
}

bool HandleControlMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      // For a command, the sender's HWND is in lParam. A sender that is no known control is left
      // to the caller's default handling.
      Control* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (control == nullptr) return false;
      HandleCommand(*control, HIWORD(wParam));
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Control* control = item ? ControlOf(item->hwndItem) : nullptr;
      if (control == nullptr || control->unit->type != form::kPictureButton) return false;
      OpenWindow* window = OpenWindowOf(item->hwndItem);
      // A missing on/off value draws the off state; only exactly 1 counts as on.
      const auto on = Windows().store.Number(window->description->id, control->unit->id, kPropertyOnOff);
      DrawPictureButton(*control, *item, on.value_or(0) == 1);
      result = TRUE;
      return true;
    }
    case WM_CTLCOLOREDIT: {
      Control* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (control == nullptr || control->unit->type != form::kEditBox || !control->background) return false;
      // The text background and the brush returned for the rest of the edit's client area share
      // the colour read from the description.
      SetBkColor(reinterpret_cast<HDC>(wParam), control->colour);
      result = reinterpret_cast<LRESULT>(control->background.get());
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      Control* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (control == nullptr || control->unit->type != form::kHyperlink) return false;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, kLinkColour);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    }
    case WM_SETCURSOR: {
      Control* control = ControlOf(reinterpret_cast<HWND>(wParam));
      // The hand is shown only over the client area; on borders the usual cursor handling runs.
      // Returning TRUE keeps the cursor from being reset.
      if (control == nullptr || control->unit->type != form::kHyperlink || LOWORD(lParam) != HTCLIENT) return false;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmora::runtime::win
