// A floor program for the CPU benchmark (tests/bench/bench_cpu.py): it does
// what one of the helper's toggles must do to the screen and the keyboard,
// at the helper's own rates, and nothing else, so the helper's cost can be
// set beside it.
//
//   velmora-floor.exe f10|f3|f11 reads|calls
//
// reads: only the screen reads (or key presses), each resource made once
// and kept: the physical floor. calls: the same plus the calls the helper
// makes around each read: a screen DC taken and released per read, the
// game looked up (process snapshot and window walk) once per pass of arrow
// play (a pass: one lookup, then looks on the look grid until three looks
// a look spacing apart agree), a new waitable timer per wait, and a shown
// window on the thread that polls the keys, as the mode window is. Every
// program also polls the seven keys the hotkeys need every 10 ms, as the
// helper does.
#include <windows.h>
#include <timeapi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dance/arrow_rhythm.h"
#include "game/pixel_probe.h"
#include "game/watched_places.h"
#include "input/keys.h"
#include "tests/e2e/windows_found.h"
#include "win32/handles.h"

namespace {

constexpr int kHotkeyPollMs = 10;
constexpr int kPromptPassPauseMs = 50;  // F3's pause after a pass without a prompt
constexpr char kGame[] = "process:GameApp.exe";

bool gCallsAroundReads = false;

// Waits on a grid of `periodMs` from the first call, with a kept waitable
// timer, or a new one per wait when the calls around a read are counted.
class Grid {
 public:
  explicit Grid(int periodMs) : periodMs_(periodMs), next_(GetTickCount64()) {}
  void Wait() {
    next_ += periodMs_;
    const auto now = static_cast<int64_t>(GetTickCount64());
    const int64_t left = static_cast<int64_t>(next_) - now;
    if (left <= 0) {
      next_ = static_cast<uint64_t>(now);  // late: the grid starts again from now
      return;
    }
    WaitMs(left);
  }
  void WaitMs(int64_t ms) {
    if (gCallsAroundReads || !kept_) kept_.reset(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    LARGE_INTEGER due;
    due.QuadPart = -ms * 10000;
    SetWaitableTimer(kept_.get(), &due, 0, nullptr, nullptr, FALSE);
    WaitForSingleObject(kept_.get(), INFINITE);
    if (gCallsAroundReads) kept_.reset();
  }

 private:
  int periodMs_;
  uint64_t next_;
  velmora::win32::OwnedHandle kept_;
};

struct ScreenDc {
  HDC dc = nullptr;
  ScreenDc() { if (!gCallsAroundReads) dc = GetDC(nullptr); }
  ~ScreenDc() { if (dc) ReleaseDC(nullptr, dc); }
  // The DC one read uses: the kept one, or one taken for the read.
  HDC Take() { return gCallsAroundReads ? GetDC(nullptr) : dc; }
  void Give(HDC taken) { if (gCallsAroundReads) ReleaseDC(nullptr, taken); }
};

RECT GameRect() {
  std::string error;
  const std::vector<HWND> found = e2e::FindWindows(kGame, error);
  RECT rect{};
  if (!found.empty()) GetWindowRect(found.front(), &rect);
  return rect;
}

// One capture of an area into a kept 32-bit DIB section; true when it
// differs from the capture before.
class Capture {
 public:
  Capture(int width, int height) : width_(width), height_(height), last_(size_t(width) * height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    memory_.reset(CreateCompatibleDC(nullptr));
    bitmap_.reset(CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
    SelectObject(memory_.get(), bitmap_.get());
  }
  bool Take(HDC screen, int x, int y) {
    BitBlt(memory_.get(), 0, 0, width_, height_, screen, x, y, SRCCOPY);
    GdiFlush();
    const bool changed = std::memcmp(bits_, last_.data(), last_.size() * 4) != 0;
    std::memcpy(last_.data(), bits_, last_.size() * 4);
    return changed;
  }

 private:
  int width_, height_;
  velmora::win32::OwnedMemoryDc memory_;
  velmora::win32::OwnedBitmap bitmap_;
  uint32_t* bits_ = nullptr;
  std::vector<uint32_t> last_;
};

std::atomic<bool> gRun{true};

void ArrowLooks() {
  ScreenDc screen;
  const velmora::place::Area strip = velmora::place::kArrowStrip;
  Capture capture(strip.right - strip.left, strip.bottom - strip.top);
  RECT game = GameRect();
  // A strip that shows nothing is confirmed by the look a confirmation time
  // after the pass's first; the next pass starts at once.
  constexpr int kLooksPerPass = velmora::kConfirmAfterMs / velmora::kLookIntervalMs + 1;
  while (gRun) {
    if (gCallsAroundReads) game = GameRect();  // once per pass, as arrow play looks the game up
    Grid grid(velmora::kLookIntervalMs);
    for (int look = 0; look < kLooksPerPass && gRun; ++look) {
      if (look > 0) grid.Wait();
      const HDC dc = screen.Take();
      capture.Take(dc, game.left + strip.left, game.top + strip.top);
      screen.Give(dc);
    }
  }
}

void PixelProbes(velmora::place::Offset point) {
  ScreenDc screen;
  const RECT game = GameRect();
  Grid grid(velmora::kProbeSpacingMs);
  while (gRun) {
    const HDC dc = screen.Take();
    GetPixel(dc, game.left + point.x, game.top + point.y);
    screen.Give(dc);
    grid.Wait();
  }
}

void PromptSearches() {
  ScreenDc screen;
  const velmora::place::Area areas[] = {velmora::place::kCloseMarkArea, velmora::place::kReadyPromptArea,
                                        velmora::place::kStartPromptArea};
  std::vector<Capture> captures;
  for (const auto& area : areas) captures.emplace_back(area.right - area.left, area.bottom - area.top);
  const RECT game = GameRect();
  Grid grid(kPromptPassPauseMs);
  while (gRun) {
    for (size_t i = 0; i < captures.size(); ++i) {
      const HDC dc = screen.Take();
      captures[i].Take(dc, game.left + areas[i].left, game.top + areas[i].top);
      screen.Give(dc);
    }
    grid.WaitMs(kPromptPassPauseMs);
  }
}

void KeyRepeats(WORD key) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  Grid grid(velmora::kDefaultKeyDelay);
  while (gRun) {
    input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY * (key != VK_SPACE);
    SendInput(1, &input, sizeof input);
    grid.Wait();
    input.ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    grid.Wait();
  }
}

void CALLBACK PollKeys(HWND, UINT, UINT_PTR, DWORD) {
  for (int key : {VK_F10, VK_F11, VK_F3, VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN}) GetAsyncKeyState(key);
}

velmora::win32::OwnedWindow ShowModeWindowStandIn() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VelmoraFloorWindow";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&windowClass);
  velmora::win32::OwnedWindow window(CreateWindowExW(0, windowClass.lpszClassName, L"floor", WS_OVERLAPPEDWINDOW,
                                                     CW_USEDEFAULT, CW_USEDEFAULT, 420, 300, nullptr, nullptr,
                                                     windowClass.hInstance, nullptr));
  ShowWindow(window.get(), SW_SHOWNOACTIVATE);
  return window;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring kind = argc > 1 ? argv[1] : L"";
  const std::wstring level = argc > 2 ? argv[2] : L"";
  if ((kind != L"f10" && kind != L"f3" && kind != L"f11") || (level != L"reads" && level != L"calls")) {
    std::fprintf(stderr, "usage: velmora-floor f10|f3|f11 reads|calls\n");
    return 2;
  }
  gCallsAroundReads = level == L"calls";
  timeBeginPeriod(1);  // as the helper's runtime does
  std::vector<std::thread> threads;
  if (kind == L"f10") {
    threads.emplace_back(ArrowLooks);
    threads.emplace_back(PixelProbes, velmora::place::kBeatPointHome);
  } else if (kind == L"f3") {
    threads.emplace_back(PromptSearches);
    threads.emplace_back(PixelProbes, velmora::place::kHoldPoint);
  } else {
    for (WORD key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_SPACE}) threads.emplace_back(KeyRepeats, key);
  }
  // The helper's hotkeys are polled on the thread of its shown mode window;
  // under Wine a thread with a window also reads its X connection at every
  // wake, so floor (b) polls beside a shown window too.
  velmora::win32::OwnedWindow window;
  if (gCallsAroundReads) window = ShowModeWindowStandIn();
  SetTimer(nullptr, 0, kHotkeyPollMs, &PollKeys);
  // Runs until the benchmark ends the process.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  gRun = false;
  for (std::thread& thread : threads) thread.join();
  timeEndPeriod(1);
  return 0;
}
