// The input-latency benchmark's program (tests/bench/bench_input.py): one
// process in front receives a key, another sends it as a person's key would
// come (untagged SendInput), and both stamp it on the system-wide
// performance counter, so the time from the send to the arrival can be read.
//
//   velmora-keytime.exe receive FILE
//       A window titled "velmora keytime", in front, that appends the time
//       of every key-down of A it receives to FILE (a line of microseconds,
//       flushed at once), until it is closed.
//   velmora-keytime.exe send COUNT GAP_MS
//       Presses A COUNT times (held 20 ms, GAP_MS between presses) and
//       prints the time of each key-down's SendInput, a line of microseconds.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "win32/handles.h"

namespace {

constexpr WORD kKey = 'A';
constexpr DWORD kHoldMs = 20;

int64_t Microseconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return counter.QuadPart / frequency.QuadPart * 1000000 + counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

FILE* gArrivals = nullptr;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == kKey && (lParam & (1 << 30)) == 0) {
    std::fprintf(gArrivals, "%lld\n", static_cast<long long>(Microseconds()));
    std::fflush(gArrivals);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Receive(const wchar_t* path) {
  gArrivals = _wfopen(path, L"a");
  if (gArrivals == nullptr) {
    std::fprintf(stderr, "velmora-keytime: cannot open %ls\n", path);
    return 1;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ReceiverProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VelmoraKeyTime";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&windowClass);
  const velmora::win32::OwnedWindow window(CreateWindowExW(0, windowClass.lpszClassName, L"velmora keytime",
                                                           WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr, nullptr,
                                                           windowClass.hInstance, nullptr));
  ShowWindow(window.get(), SW_SHOW);
  SetForegroundWindow(window.get());
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  std::fclose(gArrivals);
  return 0;
}

void SendKey(bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = kKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(kKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);  // no extra information: as a person's key
}

int Send(int count, DWORD gapMs) {
  for (int i = 0; i < count; ++i) {
    const int64_t sent = Microseconds();
    SendKey(true);
    std::printf("%lld\n", static_cast<long long>(sent));
    Sleep(kHoldMs);
    SendKey(false);
    Sleep(gapMs);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"receive" && argc == 3) return Receive(argv[2]);
  if (mode == L"send" && argc == 4) return Send(_wtoi(argv[2]), static_cast<DWORD>(_wtoi(argv[3])));
  std::fprintf(stderr, "usage: velmora-keytime receive FILE | send COUNT GAP_MS\n");
  return 2;
}
