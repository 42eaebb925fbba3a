// velmora-game-e2e.exe: drives the game lookup, focus, key input and precise
// wait code against real windows under Wine (test_game_window.py runs it).
//
//   focus-keys    find GameApp.exe's window, raise it topmost, take the
//                 foreground from a window of our own, press keys into it
//   wait-bench N  time N waits of 50 ms and print the jitter
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "state/mode_window.h"
#include "game/focus.h"
#include "game/window_lookup.h"
#include "dance/key_repeat.h"
#include "input/keys.h"
#include "timing/precise_wait.h"
#include "tests/game-e2e/win32_entries.h"

namespace {

using namespace velmora;

HWND AsWindow(int32_t handle) { return reinterpret_cast<HWND>(static_cast<intptr_t>(handle)); }

std::string Hex(uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string RectText(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

int Topmost(HWND window) { return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A plain visible window of our own that holds the foreground first.
HWND OpenOwnWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VelmoraGameE2E";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "VelmoraGameE2E", "velmora-game-e2e", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 500,
                                300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(window);
  PreciseWait(300);  // let the window manager settle, messages flowing
  return window;
}

int FocusKeys() {
  const int32_t found = FindProcessWindow("gameapp.exe", "", "");
  DWORD processId = 0;
  GetWindowThreadProcessId(AsWindow(found), &processId);
  std::printf("found hwnd=%s pid=%lu same_as_upper_case=%d absent=%d all_empty=%d\n",
              Hex(static_cast<uint32_t>(found)).c_str(), processId,
              FindProcessWindow("GAMEAPP.EXE", "", "") == found, FindProcessWindow("NoSuchGame.exe", "", ""),
              FindProcessWindow("", "", ""));
  if (found == -1) return 1;
  HWND game = AsWindow(found);

  HWND own = OpenOwnWindow();
  std::printf("before foreground_is_own=%d game_topmost=%d rect=%s\n", GetForegroundWindow() == own, Topmost(game),
              RectText(game).c_str());

  // The change is posted to the game's thread, which makes it when it next
  // reads its messages: wait for it, bounded.
  SetTopmost(found, true);
  for (int waited = 0; !Topmost(game) && waited < 3000; waited += 20) Sleep(20);
  std::printf("topmost game_topmost=%d rect=%s\n", Topmost(game), RectText(game).c_str());

  const bool result = ForceForeground(found);
  PreciseWait(200);
  std::printf("foreground result=%d foreground_is_game=%d\n", result, GetForegroundWindow() == game);
  std::printf("game-in-front brought=%d\n", BringGameForward(found));

  for (int32_t vk : {VK_RETURN, VK_F5, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SPACE}) {
    SendKey(vk);
    std::printf("sent vk=0x%02x scan=0x%02x ext=%d\n", vk, MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), MakesNoCharacter(vk));
  }

  // The key-repeat loop for a while, then its switch off.
  ModeState state{};
  const ModeWindow window{Mode::Home, ids::kHome, state};
  SetTestProperty(ids::kHome.window, ids::kHome.keyRepeatToggle, kPropertyOnOff, 1);
  std::thread repeat([&] { KeyRepeatLoop(window, 'A'); });
  PreciseWait(330);
  SetTestProperty(ids::kHome.window, ids::kHome.keyRepeatToggle, kPropertyOnOff, 0);
  const ULONGLONG stopAsked = GetTickCount64();
  repeat.join();
  std::printf("repeat stopped_ms=%llu\n", GetTickCount64() - stopAsked);
  PreciseWait(300);  // let the game take in the last events before we go
  std::fflush(stdout);
  DestroyWindow(own);
  return 0;
}

int WaitBench(int count) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> measured;
  for (int i = 0; i < count; ++i) {
    QueryPerformanceCounter(&start);
    PreciseWait(50);
    QueryPerformanceCounter(&end);
    measured.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
  }
  double sum = 0, worst = 0;
  for (double ms : measured) {
    sum += ms;
    worst = std::max(worst, std::abs(ms - 50.0));
  }
  const auto [low, high] = std::minmax_element(measured.begin(), measured.end());
  std::printf("bench PreciseWait(50) waits=%d mean_ms=%.3f min_ms=%.3f max_ms=%.3f max_jitter_ms=%.3f\n", count,
              sum / count, *low, *high, worst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the runtime does while the program runs: 1 ms timer resolution.
  timeBeginPeriod(1);
  const std::string command = argc > 1 ? argv[1] : "";
  int result = 2;
  if (command == "focus-keys") result = FocusKeys();
  if (command == "wait-bench") result = WaitBench(argc > 2 ? std::max(1, std::atoi(argv[2])) : 40);
  timeEndPeriod(1);
  if (result == 2) std::fprintf(stderr, "usage: velmora-game-e2e focus-keys | wait-bench [N]\n");
  return result;
}
