#include "runtime/input_hooks.h"

#include <windows.h>

#include <string>

#include "runtime/runtime_state.h"
#include "runtime/timer_resolution.h"
#include "runtime/trace.h"
#include "win32/handles.h"

namespace velmora::runtime {
namespace {

// The hook procedures return at once: past the system's hook timeout a slow
// hook is skipped, and one that keeps timing out is removed without notice.
LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    State().userInput.OnKey(event->dwExtraInfo, MillisecondTicks());
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    uint32_t button = 0;
    bool down = false;
    if (ButtonOfMouseMessage(static_cast<uint32_t>(message), event->mouseData, button, down)) {
      State().userInput.OnButton(button, down, event->dwExtraInfo, MillisecondTicks());
    }
  }
  return CallNextHookEx(nullptr, code, message, data);
}

struct HookCloser {
  void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};
using OwnedHook = win32::Owned<HHOOK, HookCloser>;

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&KeyboardHook), &module);
  return module;
}

// The hooks' thread: installs both hooks, tells the starter whether it could
// (through the event it is handed), then runs the message loop the system
// calls the hooks from, for the rest of the process.
DWORD WINAPI HookThread(void* started) {
  const HMODULE module = ThisModule();
  OwnedHook keyboard(SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHook, module, 0));
  const DWORD keyboardError = keyboard ? 0 : GetLastError();
  OwnedHook mouse(SetWindowsHookExW(WH_MOUSE_LL, &MouseHook, module, 0));
  const DWORD mouseError = mouse ? 0 : GetLastError();
  const bool hooked = keyboard && mouse;
  State().userInput.SetFromHooks(hooked);
  if (hooked) {
    Trace("input hooks installed");
  } else {
    Trace(("input hooks refused (keyboard error " + std::to_string(keyboardError) + ", mouse error " +
           std::to_string(mouseError) + "): the mouse buttons' state is read instead")
              .c_str());
  }
  SetEvent(static_cast<HANDLE>(started));
  if (!hooked) return 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

void StartHookThread() {
  const win32::OwnedHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!started) return;
  const win32::OwnedHandle thread(CreateThread(nullptr, 0, &HookThread, started.get(), 0, nullptr));
  if (!thread) {
    Trace("input hooks: no thread; the mouse buttons' state is read instead");
    return;
  }
  // The thread answers as soon as the system has taken or refused the hooks;
  // should it end first, nothing more is waited for.
  const HANDLE either[] = {started.get(), thread.get()};
  WaitForMultipleObjects(2, either, FALSE, INFINITE);
}

void ReadButtonStates(UserInputRecord& record) {
  constexpr struct {
    int key;
    uint32_t button;
  } kButtons[] = {{VK_LBUTTON, kButtonLeft}, {VK_RBUTTON, kButtonRight}, {VK_MBUTTON, kButtonMiddle},
                  {VK_XBUTTON1, kButtonX1},  {VK_XBUTTON2, kButtonX2}};
  uint32_t held = 0;
  uint32_t pressedSince = 0;
  for (const auto& entry : kButtons) {
    const SHORT state = GetAsyncKeyState(entry.key);
    if (state < 0) held |= entry.button;
    if ((state & 1) != 0) pressedSince |= entry.button;
  }
  record.OnButtonsRead(held, pressedSince, MillisecondTicks());
}

}  // namespace

void StartInputHooks() { std::call_once(State().inputHooksStarted, StartHookThread); }

void ReadUserInput(UserInputState& state) {
  RuntimeState& runtime = State();
  StartInputHooks();
  runtime.userInput.Read(state, MillisecondTicks());
  if ((state.flags & kInputFromHooks) != 0) return;
  ReadButtonStates(runtime.userInput);
  runtime.userInput.Read(state, MillisecondTicks());
}

}  // namespace velmora::runtime
