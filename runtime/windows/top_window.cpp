/*
 * Opens and runs the application's top-level windows. OpenWindowById builds an OpenWindow from its
 * description and adds it to the shared open list before creating the HWND. It then sizes the
 * window for its monitor's DPI, adds icons and controls, shows it and runs its created event; for
 * a modal window it then spins its own message loop. TopWindowProc stores the creation pointer at
 * WM_NCCREATE and turns system messages into the window's events and property values. It lays
 * everything out again when the DPI changes and drops the OpenWindow from the open list at
 * WM_NCDESTROY.
 */
#include "runtime/windows/top_window.h"

#include <algorithm>
#include <utility>

#include "contract/window_class.h"
#include "runtime/windows/controls.h"
#include "runtime/windows/dpi.h"
#include "runtime/windows/dpi_scale.h"
#include "runtime/windows/font.h"
#include "runtime/windows/events.h"
#include "runtime/text_and_folders/gbk_text.h"
#include "runtime/windows/icon.h"
#include "runtime/windows/window_class.h"
#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {
namespace {

// The empty L"" literal makes the whole concatenated macro string a wide string.
constexpr wchar_t kTopWindowClass[] = L"" VELMORA_TOP_WINDOW_CLASS;

// Any other kind of resize, such as SIZE_RESTORED, counts as normal.
int32_t StateOfSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED) return kWindowMinimised;
  if (kind == SIZE_MAXIMIZED) return kWindowMaximised;
  return kWindowNormal;
}

// Moves the window's top-left corner to `topLeft` (screen) and gives it its
// described size at its DPI.
void PlaceTopWindow(const OpenWindow& window, POINT topLeft) {
  // units[0] is the window's own unit, and its described size is scaled to the window's DPI.
  const form::Unit& own = window.description->units[0];
  SetWindowPos(window.hwnd.get(), nullptr, topLeft.x, topLeft.y, ScaleToDpi(own.width, window.dpi),
               ScaleToDpi(own.height, window.dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window moved to a monitor of another DPI: everything is laid out again
// for it, the window's top-left corner where the system suggests.
void ApplyDpi(OpenWindow& window, UINT dpi, POINT topLeft) {
  window.dpi = dpi;
  win32::OwnedFont previous = std::exchange(window.font, CreateUiFont(Windows().fontFace, dpi));
  RescaleControls(window);  // the controls leave the previous font, freed on return
  PlaceTopWindow(window, topLeft);
  // All children are invalidated and erased, so nothing painted at the old scale stays on screen.
  RedrawWindow(window.hwnd.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK TopWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE stores the OpenWindow pointer passed to CreateWindowExW, so later messages can
  // find their window. Any message for which no window is found goes to the default procedure.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  OpenWindow* window = OpenWindowOf(hwnd);
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  WindowsState& state = Windows();
  LRESULT result = 0;
  switch (message) {
    case WM_NCHITTEST: {
      // A frameless window is dragged by its background.
      LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
      // Only HTCLIENT is turned into HTCAPTION. A framed window keeps the default answer.
      return !window->framed && hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_CLOSE:
      // Returning 0 keeps the default procedure from destroying the window; DestroyOpenWindow does
      // the closing instead.
      DestroyOpenWindow(*window);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      const UINT dpi = LOWORD(wParam);
      // The new DPI is taken from the low word of wParam. If the suggested rectangle is missing,
      // the DPI is zero, or the DPI is the one already in use, nothing changes.
      if (suggested != nullptr && dpi != 0 && dpi != window->dpi) {
        ApplyDpi(*window, dpi, {suggested->left, suggested->top});
      }
      return 0;
    }
    // The system's move loop (a drag by the background or the caption, or
    // the keyboard's Move): the window's moved event runs once the user has
    // let it go somewhere else.
    case WM_ENTERSIZEMOVE:
      // dragStart keeps the rectangle from the start of the loop for comparison when the loop
      // ends.
      GetWindowRect(hwnd, &window->dragStart);
      break;
    case WM_EXITSIZEMOVE: {
      RECT now{};
      // Only the top-left corner is compared, so a size change that keeps the corner in place runs
      // no moved event.
      if (GetWindowRect(hwnd, &now) && (now.left != window->dragStart.left || now.top != window->dragStart.top)) {
        RunEvent(*window, 0, form::kMoved);
      }
      break;
    }
    case WM_SIZE:
      // Each WM_SIZE stores the window's state as its selected property, so any thread can read
      // minimised, maximised or normal from the store.
      state.store.SetNumber(window->description->id, window->description->units[0].id, kPropertySelected,
                            StateOfSize(wParam));
      break;
    case WM_TIMER: {
      // The timer id is read as kFirstTimerId plus the timer unit's index, so kFirstTimerId + 3
      // runs the event of unit 3. The checks reject ids below kFirstTimerId, indexes past the
      // controls, and units that are not timers.
      const size_t index = wParam - kFirstTimerId;
      if (wParam >= kFirstTimerId && index < window->controls.size() &&
          window->controls[index].unit->type == form::kTimer) {
        RunEvent(*window, index, form::kCreatedOrClicked);
      }
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(hwnd, &client);
      // The fill uses the same face colour as the class background brush, so a printed background
      // matches a painted one.
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    case WM_DESTROY:
      // closing is set before the destroyed event runs, so code in that event sees the window as
      // closing.
      window->closing = true;
      RunEvent(*window, 0, form::kDestroyed);
      return 0;
    case WM_NCDESTROY: {
      // The user data is cleared so any later message finds no window. release() gives up the HWND
      // without destroying it again, because the system is already destroying it.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      window->hwnd.release();
      // Frees the window's pictures, brushes and icons unless an event
      // routine on the stack still holds it.
      std::erase_if(state.open, [&](const auto& open) { return open.get() == window; });
      break;
    }
    default:
      // Any other message is offered to HandleControlMessage. If that function handles it, its
      // result is returned and the default processing is skipped.
      if (HandleControlMessage(hwnd, message, wParam, lParam, result)) return result;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BringToFront(HWND hwnd) {
  // A minimised window is restored first, because raising it alone would leave it as a taskbar
  // button.
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
  BringWindowToTop(hwnd);
}

// Makes the big and small icons from the same file at the system's two icon widths. OpenWindow
// holds both icons, and an icon that fails to load is not sent.
void SetIcons(OpenWindow& window, const std::vector<uint8_t>& icon) {
  if (icon.empty()) return;
  window.bigIcon = IconFromFile(icon, GetSystemMetrics(SM_CXICON));
  window.smallIcon = IconFromFile(icon, GetSystemMetrics(SM_CXSMICON));
  HWND hwnd = window.hwnd.get();
  if (window.bigIcon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window.bigIcon.get()));
  if (window.smallIcon) SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window.smallIcon.get()));
}

// Disables the other windows and dispatches messages until `window` is gone.
void RunModal(const std::shared_ptr<OpenWindow>& window) {
  // Only windows that are enabled now are disabled here and enabled again afterwards. A window
  // already disabled by an outer modal loop therefore stays disabled.
  std::vector<HWND> disabled;
  for (const auto& other : Windows().open) {
    if (other != window && other->hwnd && IsWindowEnabled(other->hwnd.get())) disabled.push_back(other->hwnd.get());
  }
  for (HWND hwnd : disabled) EnableWindow(hwnd, FALSE);
  MSG msg;
  // The loop ends once WM_NCDESTROY releases the hwnd. The shared_ptr keeps the OpenWindow alive
  // after it leaves the open list.
  while (window->hwnd) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // A result of -1 from GetMessageW is an error; it ends this loop without posting a new quit.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
      break;
    }
    // HandleWindowKeys consumes Tab key-downs, so they are neither translated nor dispatched.
    if (HandleWindowKeys(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (HWND hwnd : disabled) {
    // A disabled window may have been destroyed while the modal window ran.
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
}

}  // namespace

void RegisterTopWindowClass(HINSTANCE instance) {
  RegisterWindowClass(instance, kTopWindowClass, TopWindowProc, GetSysColorBrush(COLOR_BTNFACE));
}

void FlashTaskbarButtonOf(const OpenWindow& window) {
  FLASHWINFO flash{sizeof flash, window.hwnd.get(), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

// The index is the unit's offset in the description's units, which is the same position it has in
// OpenWindow::controls.
size_t UnitIndexOf(uint32_t windowId, uint32_t unitId) {
  const form::Form* form = Windows().host.form;
  const form::Window* window = form ? form->WindowById(windowId) : nullptr;
  const form::Unit* unit = window ? window->FindUnit(unitId) : nullptr;
  return unit ? static_cast<size_t>(unit - window->units.data()) : SIZE_MAX;
}

void OpenWindowById(uint32_t windowId, bool modal) {
  WindowsState& state = Windows();
  const form::Window* description = state.host.form ? state.host.form->WindowById(windowId) : nullptr;
  // A window needs at least units[0], the window's own unit.
  if (description == nullptr || description->units.empty()) return;
  if (OpenWindow* open = FindOpenWindow(windowId)) {
    BringToFront(open->hwnd.get());
    return;
  }

  // The reset happens before anything is created, so the store holds the description's initial
  // values when the controls are built.
  state.store.Reset(windowId);
  auto window = std::make_shared<OpenWindow>();
  window->description = description;
  window->controls.resize(description->units.size());
  for (size_t i = 0; i < description->units.size(); ++i) window->controls[i].unit = &description->units[i];
  const form::Unit& own = description->units[0];
  auto read = form::ReadWindow(own.properties);
  // A properties block that cannot be read falls back to the WindowProperties defaults.
  const form::WindowProperties properties = read ? *read : form::WindowProperties{};
  window->framed = properties.frame != 0;
  // The window is added before CreateWindowExW because messages sent during creation already reach
  // TopWindowProc with it. If creation fails, it is taken out again.
  state.open.push_back(window);

  const DWORD style = WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX |
                      (window->framed ? WS_OVERLAPPED | WS_CAPTION : WS_POPUP);
  HWND hwnd = CreateWindowExW(0, kTopWindowClass, GbkToUtf16(properties.caption).c_str(), style,
                              own.left, own.top, own.width, own.height, nullptr, nullptr, state.instance,
                              window.get());
  if (hwnd == nullptr) {
    std::erase(state.open, window);
    return;
  }
  window->hwnd.reset(hwnd);
  // Created at its described rectangle, the window now knows the DPI of the
  // monitor it is on; it and its controls are laid out for that DPI.
  window->dpi = DpiOfWindow(hwnd);
  window->font = CreateUiFont(state.fontFace, window->dpi);
  // The described position is scaled like the size.
  PlaceTopWindow(*window, {ScaleToDpi(own.left, window->dpi), ScaleToDpi(own.top, window->dpi)});
  SetIcons(*window, properties.icon);
  CreateControls(*window);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  RunEvent(*window, 0, form::kCreatedOrClicked);
  // The local shared_ptr keeps the window alive for the whole of RunModal.
  if (modal) RunModal(window);
}

}  // namespace velmora::runtime::win
