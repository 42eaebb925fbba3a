#include "runtime/user_input/user_input_source.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "runtime/host/timer_resolution.h"
#include "runtime/host/trace.h"
#include "runtime/user_input/user_input_record.h"
#include "win32/handles.h"

namespace velmora::runtime {
namespace {

constexpr wchar_t kWindowClass[] = L"VelmoraInputRecord";
constexpr UINT kRegisterAgain = WM_APP + 1;
// The generic desktop page's keyboard and mouse (HID usage page 1).
constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kMouseUsage = 0x02;
constexpr USHORT kKeyboardUsage = 0x06;
// How long starting and ending the thread may take before the caller goes on.
constexpr DWORD kThreadAnswerMs = 2000;
// A source found missing input is registered again at most this often (an
// elevated window in front keeps its input from the source for as long as
// it is in front).
constexpr uint32_t kRegisterAgainEveryMs = 1000;

// The program's one record of the user's input and the thread that stamps it.
struct InputState {
  UserInputRecord record;              // stamped by the raw-input thread
  std::mutex watchLock;                // the readers' count and the raw-input thread
  int watchers = 0;                    // F3 loops reading the record now
  win32::OwnedHandle thread;           // the raw-input thread while someone watches
  DWORD threadId = 0;
  std::atomic<HWND> window{nullptr};   // its window while registered
  std::atomic<uint32_t> registeredAgainMs{0};
};

InputState& Input() {
  static InputState state;
  return state;
}

constexpr struct {
  int key;
  uint32_t button;
} kButtonKeys[] = {{VK_LBUTTON, kButtonLeft}, {VK_RBUTTON, kButtonRight}, {VK_MBUTTON, kButtonMiddle},
                   {VK_XBUTTON1, kButtonX1},  {VK_XBUTTON2, kButtonX2}};

// The five buttons down now: the high bit of their key state only.
uint32_t ButtonsDownNow() {
  uint32_t held = 0;
  for (const auto& entry : kButtonKeys) {
    if (GetAsyncKeyState(entry.key) < 0) held |= entry.button;
  }
  return held;
}

class SystemWitness final : public InputWitness {
 public:
  uint32_t LastInputMs() override {
    LASTINPUTINFO info{sizeof info, 0};
    return GetLastInputInfo(&info) ? info.dwTime : 0;
  }
  bool ButtonDown(uint32_t button) override { return (ButtonsDownNow() & button) != 0; }
};

bool Register(HWND window) {
  const RAWINPUTDEVICE devices[] = {{kGenericDesktop, kKeyboardUsage, RIDEV_INPUTSINK, window},
                                    {kGenericDesktop, kMouseUsage, RIDEV_INPUTSINK, window}};
  return RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
}

void Unregister() {
  const RAWINPUTDEVICE devices[] = {{kGenericDesktop, kKeyboardUsage, RIDEV_REMOVE, nullptr},
                                    {kGenericDesktop, kMouseUsage, RIDEV_REMOVE, nullptr}};
  RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
}

void OnRawInput(LPARAM data) {
  RAWINPUT input{};
  UINT size = sizeof input;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(data), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1)) {
    return;
  }
  const uint32_t now = MillisecondTicks();
  UserInputRecord& record = Input().record;
  if (input.header.dwType == RIM_TYPEKEYBOARD) {
    record.OnKey(input.data.keyboard.ExtraInformation, now);
  } else if (input.header.dwType == RIM_TYPEMOUSE) {
    const RAWMOUSE& mouse = input.data.mouse;
    const bool moved = (mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0 || mouse.lLastX != 0 || mouse.lLastY != 0;
    record.OnMouse(mouse.usButtonFlags, moved, mouse.ulExtraInformation, now);
  }
}

LRESULT CALLBACK RecordWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUT) {
    OnRawInput(lParam);
  } else if (message == kRegisterAgain) {
    Trace(Register(window) ? "user input registered again: its events had missed input"
                           : "user input: registering again refused");
    return 0;
  }
  // WM_INPUT too: the system frees the event's data there.
  return DefWindowProcW(window, message, wParam, lParam);
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&RecordWindowProc), &module);
  return module;
}

// The source's thread: makes its message-only window, registers it for raw
// input, tells the starter whether it could (through the event it is
// handed), then stamps the record until it is told to quit, and removes the
// registration on its way out.
DWORD WINAPI SourceThread(void* started) {
  InputState& state = Input();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
  const HMODULE module = ThisModule();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &RecordWindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // already there from an earlier watch: fine
  win32::OwnedWindow window(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr));
  const bool registered = window && Register(window.get());
  const DWORD error = registered ? 0 : GetLastError();
  if (registered) {
    state.record.Start(ButtonsDownNow(), MillisecondTicks());
    state.window.store(window.get());
    Trace("user input registered");
  } else {
    Trace(("user input: raw input refused (error " + std::to_string(error) +
           "): the mouse buttons' state is read instead")
              .c_str());
  }
  state.record.SetFromEvents(registered);
  SetEvent(static_cast<HANDLE>(started));
  if (!registered) return 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  state.window.store(nullptr);
  state.record.SetFromEvents(false);
  Unregister();
  Trace("user input unregistered");
  return 0;
}

void StartSource(InputState& state) {
  const win32::OwnedHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!started) return;
  DWORD id = 0;
  win32::OwnedHandle thread(CreateThread(nullptr, 0, &SourceThread, started.get(), 0, &id));
  if (!thread) {
    Trace("user input: no thread; the mouse buttons' state is read instead");
    return;
  }
  // The thread answers once the system has taken or refused the
  // registration; should it end first, nothing more is waited for.
  const HANDLE either[] = {started.get(), thread.get()};
  WaitForMultipleObjects(2, either, FALSE, kThreadAnswerMs);
  state.thread = std::move(thread);
  state.threadId = id;
}

void StopSource(InputState& state) {
  if (!state.thread) return;
  PostThreadMessageW(state.threadId, WM_QUIT, 0, 0);
  if (WaitForSingleObject(state.thread.get(), kThreadAnswerMs) != WAIT_OBJECT_0) {
    Trace("user input: the thread did not end in time");
  }
  state.thread.reset();
  state.threadId = 0;
}

void ReadButtonStates(UserInputRecord& record) {
  uint32_t held = 0;
  uint32_t pressedSince = 0;
  for (const auto& entry : kButtonKeys) {
    const SHORT keyState = GetAsyncKeyState(entry.key);
    if (keyState < 0) held |= entry.button;
    if ((keyState & 1) != 0) pressedSince |= entry.button;
  }
  record.OnButtonsRead(held, pressedSince, MillisecondTicks());
}

}  // namespace

bool WatchUserInput(bool on) {
  InputState& state = Input();
  std::lock_guard guard(state.watchLock);
  if (on) {
    if (state.watchers++ == 0) StartSource(state);
  } else if (state.watchers > 0 && --state.watchers == 0) {
    StopSource(state);
  }
  return state.window.load() != nullptr;
}

void ReadUserInput(UserInputState& state) {
  InputState& input = Input();
  SystemWitness witness;
  if (input.record.Read(state, MillisecondTicks(), witness)) {
    const uint32_t now = MillisecondTicks();
    const HWND window = input.window.load();
    if (window != nullptr && now - input.registeredAgainMs.load() >= kRegisterAgainEveryMs) {
      input.registeredAgainMs.store(now);
      PostMessageW(window, kRegisterAgain, 0, 0);
    }
  }
  if ((state.flags & kInputFromEvents) != 0) return;
  ReadButtonStates(input.record);
  input.record.Read(state, MillisecondTicks(), witness);
}

}  // namespace velmora::runtime
