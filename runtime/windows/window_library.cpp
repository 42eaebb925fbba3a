// The interface the image host calls.
#include "runtime/windows/window_library.h"

#include <cstring>

#include "runtime/windows/control_classes.h"
#include "runtime/windows/controls.h"
#include "runtime/windows/events.h"
#include "runtime/windows/font.h"
#include "runtime/windows/windows_state.h"
#include "runtime/windows/top_window.h"
#include "runtime/windows/ui_work.h"

namespace velmora::runtime {

using namespace win;

void MakeWindowsState() { Windows(); }

// uiThread stays 0 until InitWindows finishes. Before then no thread counts as the UI thread.
bool OnUiThread() { return GetCurrentThreadId() == Windows().uiThread.load(); }

void PostToUiThread(void (*routine)()) {
  // The routine's address travels in the value field, and Run in ui_work calls it.
  PostWork({PendingWork::Kind::kCall, 0, 0, 0, reinterpret_cast<intptr_t>(routine)});
}

void InitWindows(const WindowHost& host) {
  WindowsState& state = Windows();
  // A second call, or a host without a form, does nothing. uiThread is set last, so it also marks
  // that setup is complete.
  if (state.uiThread.load() != 0 || host.form == nullptr) return;
  state.host = host;
  HMODULE module = nullptr;
  // Looks up the module that contains this code, without adding a reference. The window classes
  // are then registered for that module.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&InitWindows), &module);
  state.instance = module;
  state.store.Init(host.form);
  // The switch events are attached before any thread writes, as Listen requires.
  state.store.Listen(&state.switchEvents);
  state.fontFace = FindUiFace();
  RegisterControlClasses(state.instance);
  RegisterTopWindowClass(state.instance);
  CreateWorkWindow(state.instance);
  state.uiThread = GetCurrentThreadId();
}

void CreateAndShowWindow(uint32_t windowId, bool modal) {
  if (OnUiThread()) {
    OpenWindowById(windowId, modal);
  } else {
    PostWork({PendingWork::Kind::kCreate, windowId});
  }
}

void DestroyWindowById(uint32_t windowId) {
  if (!OnUiThread()) {
    PostWork({PendingWork::Kind::kDestroy, windowId});
  } else if (OpenWindow* window = FindOpenWindow(windowId)) {
    DestroyOpenWindow(*window);
  }
}

// The number is tried first, then the text. Text is copied with its terminating zero into a block
// from the host's allocator, so "ab" takes 3 bytes, and the block's address is returned. Unknown
// properties and a failed allocation both read as 0.
intptr_t ReadProperty(uint32_t window, uint32_t unit, int32_t property) {
  WindowsState& state = Windows();
  if (auto number = state.store.Number(window, unit, property)) return *number;
  auto text = state.store.Text(window, unit, property);
  if (!text) return 0;
  void* block = state.allocateText.load()(text->size() + 1);
  if (block == nullptr) return 0;
  std::memcpy(block, text->c_str(), text->size() + 1);
  return reinterpret_cast<intptr_t>(block);
}

intptr_t SwitchOffEvent(uint32_t window, uint32_t unit) {
  return reinterpret_cast<intptr_t>(Windows().switchEvents.OffEvent(window, unit));
}

void WriteProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value) {
  WindowsState& state = Windows();
  // Kind decides how `value` is read: as a number, or as the address of a zero-terminated string,
  // with null stored as empty text. An unknown property returns before anything reaches the UI
  // thread.
  switch (state.store.Kind(window, unit, property)) {
    case PropertyKind::kNone:
      return;
    case PropertyKind::kNumber:
      state.store.SetNumber(window, unit, property, static_cast<int32_t>(value));
      break;
    case PropertyKind::kText: {
      const char* text = reinterpret_cast<const char*>(value);
      state.store.SetText(window, unit, property, text ? text : "");
      break;
    }
  }
  // The store is written first on the calling thread, so a read made right after sees the new
  // value before the control shows it.
  if (!OnUiThread()) {
    PostWork({PendingWork::Kind::kApply, window, unit, property, value});
  } else if (OpenWindow* open = FindOpenWindow(window)) {
    ShowStoredValue(*open, UnitIndexOf(window, unit), property, value);
  }
}

void SetTextAllocator(void* (*alloc)(size_t)) {
  // A null allocator is ignored, and the previous one stays in use.
  if (alloc != nullptr) Windows().allocateText = alloc;
}

bool HandleWindowKeys(void* msg) {
  auto* message = static_cast<MSG*>(msg);
  // Only Tab key-downs on the UI thread are taken. Every other message goes on to normal
  // translation.
  if (message == nullptr || message->message != WM_KEYDOWN || message->wParam != VK_TAB || !OnUiThread()) {
    return false;
  }
  OpenWindow* window = OpenWindowOf(message->hwnd);
  if (window == nullptr) return false;
  // While Shift is held, GetKeyState is negative and focus moves backwards.
  MoveFocusInTabOrder(*window, ControlOf(GetFocus()), GetKeyState(VK_SHIFT) < 0);
  return true;
}

void FlashTaskbarButton(uint32_t windowId) {
  if (!OnUiThread()) {
    PostWork({PendingWork::Kind::kFlash, windowId});
  } else if (OpenWindow* window = FindOpenWindow(windowId)) {
    FlashTaskbarButtonOf(*window);
  }
}

intptr_t WindowHandleOf(uint32_t windowId, uint32_t unitId) {
  // Only the UI thread gets a handle. Unit 0 gives the window itself, and any other unit gives its
  // control's HWND.
  if (!OnUiThread()) return 0;
  OpenWindow* window = FindOpenWindow(windowId);
  const size_t index = UnitIndexOf(windowId, unitId);
  if (window == nullptr || index >= window->controls.size()) return 0;
  HWND hwnd = index == 0 ? window->hwnd.get() : window->controls[index].hwnd;
  return reinterpret_cast<intptr_t>(hwnd);
}

}  // namespace velmora::runtime
