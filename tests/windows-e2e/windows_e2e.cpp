// End-to-end test of the runtime's windows, run under Wine: builds window
// descriptions in code (texts in GBK, pictures made here), opens them through
// the runtime's interface and checks what the user sees and what the
// application's routines get.
//
// Usage: velmora-windows-e2e.exe [ready-file continue-file]
// With the two files, the test creates the first once its windows are worth a
// screenshot and waits (at most 30 s, dispatching messages) for the second.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_image/form_segment.h"
#include "base/little_endian_words.h"
#include "contract/properties.h"
#include "runtime/windows/window_library.h"
#include "tools/pictures/bmp_file.h"

namespace {

using namespace velmora;
using runtime::ReadProperty;
using runtime::WriteProperty;

// ---- checks ----------------------------------------------------------------

int failures = 0;

std::string Utf8(std::wstring_view text) {
  std::string out(text.size() * 4 + 1, '\0');
  out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

void Check(bool ok, const char* what, int line) {
  if (ok) return;
  ++failures;
  std::printf("FAIL line %d: %s\n", line, what);
}
#define CHECK(cond) Check((cond), #cond, __LINE__)

void CheckEqualText(const std::wstring& actual, const std::wstring& expected, const char* what, int line) {
  if (actual == expected) return;
  ++failures;
  std::printf("FAIL line %d: %s: \"%s\" != \"%s\"\n", line, what, Utf8(actual).c_str(), Utf8(expected).c_str());
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  return name;
}

// ---- the windows under test ------------------------------------------------

constexpr uint32_t kFramed = 0x52000001, kFramedOwn = 0x06000001;
enum : uint32_t {
  kButton = 0x16000010, kHiddenButton, kLabel, kProgress, kLink, kTimer, kWebView, kPlainEdit,
};
constexpr uint32_t kMode = 0x52000002, kModeOwn = 0x06000002;
enum : uint32_t {
  kFrameGroup = 0x16000020, kBackground, kTitle, kToggle, kDelay, kAuto, kManual, kOtherRadio, kClose, kStrip,
  kStripInner, kJpegBox, kBrokenPicture, kStatusStrip, kStatusLine,
};
constexpr uint32_t kModal = 0x52000003, kModalOwn = 0x06000003;
constexpr uint32_t kUnknown = 0x16FFFFFF;

constexpr COLORREF kBackgroundColour = RGB(200, 40, 40);
constexpr COLORREF kStripColour = RGB(30, 60, 220);
constexpr COLORREF kOffColour = RGB(255, 255, 255);
constexpr COLORREF kOnColour = RGB(0, 160, 0);
constexpr COLORREF kEditColour = RGB(255, 255, 0);
constexpr COLORREF kTitleColour = RGB(0, 128, 0);
constexpr COLORREF kStatusColour = RGB(255, 255, 255);

// Routines, by code offset.
enum Routine : int32_t {
  kFramedCreated = 16, kFramedDestroyed, kButtonClicked, kTimerTick, kModeCreated, kModeDestroyed, kToggleClicked,
  kCloseClicked, kNeverRun, kDelayChanged, kStatusClicked,
};

struct Seen {
  int framedCreated = 0, framedDestroyed = 0, buttonClicked = 0, timerTicks = 0;
  int modeCreated = 0, modeDestroyed = 0, toggleClicked = 0, closeClicked = 0, neverRun = 0, delayChanged = 0;
  int statusClicked = 0;
  std::string delayAtChange;  // the edit box's text property as its changed event read it
  bool createdSawShownWindowWithControls = false;
  intptr_t toggleAtClick = -1;
  DWORD workerWait = WAIT_FAILED;
  bool windowAliveInsideClose = false;
} seen;

// Text results come from the allocator the runtime was given.
std::atomic<int> textBlocks{0};
void* CountingAllocate(size_t size) {
  ++textBlocks;
  return std::malloc(size);
}

HWND Handle(uint32_t window, uint32_t unit) { return reinterpret_cast<HWND>(runtime::WindowHandleOf(window, unit)); }

DWORD WINAPI TurnToggleOn(void*) {
  WriteProperty(kMode, kToggle, kPropertyOnOff, 1);
  return 0;
}

void FramedCreated() {
  ++seen.framedCreated;
  HWND window = Handle(kFramed, kFramedOwn);
  seen.createdSawShownWindowWithControls =
      IsWindowVisible(window) && Handle(kFramed, kButton) != nullptr && Handle(kFramed, kWebView) != nullptr;
}
void FramedDestroyed() { ++seen.framedDestroyed; }
void ButtonClicked() { ++seen.buttonClicked; }
void TimerTick() { ++seen.timerTicks; }
void ModeCreated() { ++seen.modeCreated; }
void ModeDestroyed() { ++seen.modeDestroyed; }
// Like the application's toggle routine: a worker changes the toggle while
// this (user-interface) thread waits for the worker.
void ToggleClicked() {
  ++seen.toggleClicked;
  seen.toggleAtClick = ReadProperty(kMode, kToggle, kPropertyOnOff);
  HANDLE worker = CreateThread(nullptr, 0, TurnToggleOn, nullptr, 0, nullptr);
  seen.workerWait = WaitForSingleObject(worker, 5000);
  CloseHandle(worker);
}
// The close button destroys its own window from inside its click.
void CloseClicked() {
  ++seen.closeClicked;
  runtime::DestroyWindowById(kMode);
  seen.windowAliveInsideClose = IsWindow(Handle(kMode, kModeOwn));
}
void NeverRun() { ++seen.neverRun; }
void DelayChanged() {
  ++seen.delayChanged;
  auto* text = reinterpret_cast<char*>(ReadProperty(kMode, kDelay, kPropertyText));
  seen.delayAtChange = text ? text : "(none)";
  std::free(text);
}

runtime::EventRoutine Resolve(int32_t offset, void*) {
  switch (offset) {
    case kFramedCreated: return FramedCreated;
    case kFramedDestroyed: return FramedDestroyed;
    case kButtonClicked: return ButtonClicked;
    case kTimerTick: return TimerTick;
    case kModeCreated: return ModeCreated;
    case kModeDestroyed: return ModeDestroyed;
    case kToggleClicked: return ToggleClicked;
    case kCloseClicked: return CloseClicked;
    case kNeverRun: return NeverRun;
    case kDelayChanged: return DelayChanged;
    case kStatusClicked: return [] { ++seen.statusClicked; };
    default: return nullptr;
  }
}

// ---- pictures made in code ---------------------------------------------------

// A 24-bit BMP file of one colour.
std::vector<uint8_t> SolidBmp(int width, int height, COLORREF colour) {
  return pictures::EncodeBmp(pictures::Canvas(width, height, {GetRValue(colour), GetGValue(colour), GetBValue(colour)}));
}

// An .ico file with one 32 × 32 32-bit entry of one colour.
std::vector<uint8_t> SolidIcon(COLORREF colour) {
  constexpr uint32_t kSize = 32, kPixels = kSize * kSize * 4, kMask = kSize * 4;
  std::vector<uint8_t> ico;
  base::AppendU16(ico, 0);
  base::AppendU16(ico, 1);
  base::AppendU16(ico, 1);
  ico.push_back(kSize);
  ico.push_back(kSize);
  ico.push_back(0);
  ico.push_back(0);
  base::AppendU16(ico, 1);
  base::AppendU16(ico, 32);
  base::AppendU32(ico, 40 + kPixels + kMask);
  base::AppendU32(ico, 6 + 16);
  base::AppendU32(ico, 40);
  base::AppendU32(ico, kSize);
  base::AppendU32(ico, kSize * 2);  // colour rows and mask rows
  base::AppendU16(ico, 1);
  base::AppendU16(ico, 32);
  for (int i = 0; i < 6; ++i) base::AppendU32(ico, 0);
  for (uint32_t i = 0; i < kSize * kSize; ++i) {
    ico.push_back(GetBValue(colour));
    ico.push_back(GetGValue(colour));
    ico.push_back(GetRValue(colour));
    ico.push_back(255);
  }
  ico.insert(ico.end(), kMask, 0);
  return ico;
}

// The small JPEG made at build time, beside this program.
std::vector<uint8_t> JpegBesideProgram() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, length);
  file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"tiny.jpg";
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::vector<uint8_t> bytes(GetFileSize(handle, nullptr));
  DWORD read = 0;
  ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(handle);
  bytes.resize(read);
  return bytes;
}

// ---- the descriptions ----------------------------------------------------------

form::Unit Unit(uint32_t id, uint32_t type, RECT r, uint32_t parent, std::vector<uint8_t> properties,
                uint32_t flags = form::kVisible, std::vector<form::Binding> bindings = {}) {
  form::Unit unit;
  unit.id = id;
  unit.type = type;
  unit.name = "u";
  unit.left = r.left;
  unit.top = r.top;
  unit.width = r.right;
  unit.height = r.bottom;
  unit.parent = parent;
  unit.flags = flags;
  unit.bindings = std::move(bindings);
  unit.properties = std::move(properties);
  return unit;
}

form::Window Window(uint32_t id, std::vector<form::Unit> units) {
  for (form::Unit& unit : units) {
    for (const form::Unit& child : units) {
      if (child.parent == unit.id && child.id != unit.id) unit.children.push_back(child.id);
    }
  }
  form::Window window;
  window.id = id;
  window.units = std::move(units);
  window.units[0].name.clear();
  return window;
}

constexpr uint32_t kTab = form::kVisible | form::kTabStop;

form::Form Descriptions(const std::vector<uint8_t>& jpeg) {
  form::Form built;
  built.windows.push_back(Window(
      kFramed,
      {
          Unit(kFramedOwn, form::kWindow, {10, 10, 283, 257}, 0,
               form::Encode(form::WindowProperties{1, SolidIcon(RGB(0, 0, 255)), "Velmora\xce\xe8\xb5\xb8\xc8\xabP"}),
               form::kVisible, {{0, kFramedCreated}, {2, kFramedDestroyed}}),
          Unit(kButton, form::kPushButton, {8, 16, 115, 40}, 0,
               form::Encode(form::PushButtonProperties{"\xce\xe8\xb5\xb8\xb9\xa6\xc4\xdc\xbc\xd2\xcd\xa5\xb0\xe6"}),
               kTab, {{-1, kNeverRun}, {0, kButtonClicked}}),
          Unit(kHiddenButton, form::kPushButton, {136, 16, 115, 40}, 0, {}, 0, {{0, kNeverRun}}),
          Unit(kLabel, form::kLabel, {8, 64, 100, 16}, 0, {}),
          Unit(kProgress, form::kProgressBar, {120, 64, 100, 16}, 0, {}),
          Unit(kLink, form::kHyperlink, {16, 104, 232, 24}, 0,
               form::Encode(form::HyperlinkProperties{"\xb9\xd9\xb7\xbd\xb5\xd8\xd6\xb7", "http://velmora.invalid/"})),
          Unit(kTimer, form::kTimer, {0, 0, 32, 32}, 0, form::Encode(form::TimerProperties{50}), 0,
               {{0, kTimerTick}}),
          Unit(kWebView, form::kWebPageView, {352, 112, 152, 104}, 0,
               form::Encode(form::WebPageViewProperties{"http://velmora.invalid/?from=start"}), kTab),
          Unit(kPlainEdit, form::kEditBox, {8, 140, 100, 20}, 0, {}, kTab),
      }));
  built.windows.push_back(Window(
      kMode,
      {
          Unit(kModeOwn, form::kWindow, {320, 10, 330, 258}, 0,
               form::Encode(form::WindowProperties{0, {}, ""}), form::kVisible,
               {{0, kModeCreated}, {2, kModeDestroyed}}),
          Unit(kFrameGroup, form::kGroupBox, {-8, -8, 336, 264}, 0, {}),
          Unit(kBackground, form::kPictureBox, {8, 7, 352, 220}, kFrameGroup,
               form::Encode(form::PictureBoxProperties{SolidBmp(361, 272, kBackgroundColour)})),
          Unit(kTitle, form::kTransparentLabel, {50, 40, 168, 16}, kBackground,
               form::Encode(form::TransparentLabelProperties{kTitleColour, "F10\xce\xe8\xb5\xb8\xcb\xa2\xd0\xc4"})),
          Unit(kToggle, form::kPictureButton, {32, 40, 15, 15}, kBackground,
               form::Encode(form::PictureButtonProperties{1, SolidBmp(15, 15, kOffColour), {},
                                                          SolidBmp(15, 15, kOnColour)}),
               form::kVisible, {{0, kToggleClicked}}),
          Unit(kDelay, form::kEditBox, {64, 64, 72, 16}, kBackground,
               form::Encode(form::EditBoxProperties{kEditColour, "10"}), kTab, {{form::kChanged, kDelayChanged}}),
          Unit(kAuto, form::kRadioBox, {32, 88, 64, 16}, kBackground,
               form::Encode(form::RadioBoxProperties{1, "\xd7\xd4\xb6\xaf\xb4\xf2P"}), kTab),
          Unit(kManual, form::kRadioBox, {104, 88, 64, 16}, kBackground,
               form::Encode(form::RadioBoxProperties{0, "\xca\xd6\xb6\xaf\xb4\xf2P"}), kTab),
          Unit(kOtherRadio, form::kRadioBox, {200, 150, 64, 16}, kFrameGroup,
               form::Encode(form::RadioBoxProperties{1, "\xb1\xea\xc7\xa9"}), kTab),
          Unit(kClose, form::kPictureButton, {296, 2, 32, 24}, kBackground,
               form::Encode(form::PictureButtonProperties{0, SolidBmp(35, 21, RGB(128, 128, 128)),
                                                          SolidBmp(37, 20, RGB(255, 0, 0)),
                                                          SolidBmp(37, 21, RGB(128, 0, 0))}),
               form::kVisible, {{0, kCloseClicked}}),
          Unit(kStrip, form::kPictureBox, {-24, 232, 272, 32}, 0,
               form::Encode(form::PictureBoxProperties{SolidBmp(200, 20, kStripColour)})),
          Unit(kStripInner, form::kPictureBox, {-128, -8, 272, 32}, kStrip, {}),
          Unit(kJpegBox, form::kPictureBox, {260, 232, 60, 24}, 0, form::Encode(form::PictureBoxProperties{jpeg})),
          // Bytes that decode as no picture: the box still shows, empty.
          Unit(kBrokenPicture, form::kPictureBox, {240, 100, 40, 24}, kBackground,
               form::Encode(form::PictureBoxProperties{{'B', 'M', 0xFF, 0x01, 0x02, 0x03}})),
          // A status line: a strip hidden until there is something to say,
          // and a label that takes clicks.
          Unit(kStatusStrip, form::kPictureBox, {0, 224, 330, 34}, 0,
               form::Encode(form::PictureBoxProperties{SolidBmp(336, 40, kStripColour)}), 0),
          Unit(kStatusLine, form::kTransparentLabel, {8, 1, 314, 32}, kStatusStrip,
               form::Encode(form::TransparentLabelProperties{kStatusColour, ""}), form::kVisible,
               {{0, kStatusClicked}}),
      }));
  built.windows.push_back(Window(
      kModal, {Unit(kModalOwn, form::kWindow, {10, 400, 200, 120}, 0,
                    form::Encode(form::WindowProperties{1, {}, "modal"}))}));
  return built;
}

// ---- helpers -------------------------------------------------------------------

void Pump(DWORD milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (runtime::HandleWindowKeys(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

// Runs `job` on a worker thread while this thread waits for it without
// dispatching messages: the job must not need this thread.
template <class Job>
bool OnWorker(Job job) {
  struct Box {
    Job job;
    static DWORD WINAPI Run(void* self) {
      static_cast<Box*>(self)->job();
      return 0;
    }
  } box{job};
  HANDLE thread = CreateThread(nullptr, 0, &Box::Run, &box, 0, nullptr);
  const bool finished = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return finished;
}

std::string ReadTextOnWorker(uint32_t window, uint32_t unit) {
  std::string text;
  bool nonNull = false;
  const int blocksBefore = textBlocks;
  CHECK(OnWorker([&] {
    auto* block = reinterpret_cast<char*>(ReadProperty(window, unit, kPropertyText));
    nonNull = block != nullptr;
    if (block) text = block;
    std::free(block);
  }));
  CHECK(nonNull);
  CHECK(textBlocks == blocksBefore + 1);
  return text;
}

intptr_t ReadOnWorker(uint32_t window, uint32_t unit, int32_t property) {
  intptr_t value = -1;
  CHECK(OnWorker([&] { value = ReadProperty(window, unit, property); }));
  return value;
}

void WriteOnWorker(uint32_t window, uint32_t unit, int32_t property, intptr_t value) {
  CHECK(OnWorker([&] { WriteProperty(window, unit, property, value); }));
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return colour;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 12) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Position of a child window relative to its parent's client area, and size.
RECT PlacementOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int CountTopWindows(const wchar_t* className) {
  int count = 0;
  for (HWND h = FindWindowExW(nullptr, nullptr, className, nullptr); h; h = FindWindowExW(nullptr, h, className, nullptr)) {
    ++count;
  }
  return count;
}

void ScreenshotPause(int argc, wchar_t** argv) {
  if (argc < 3) return;
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(ready);
  const DWORD end = GetTickCount() + 30000;
  while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES && static_cast<int32_t>(end - GetTickCount()) > 0) {
    Pump(100);
  }
}

// ---- the tests -----------------------------------------------------------------

void TestReadsBeforeAnyWindow() {
  CHECK(ReadTextOnWorker(kMode, kDelay) == "10");
  CHECK(ReadProperty(kMode, kAuto, kPropertySelected) == 1);
  struct { uint32_t window, unit; int32_t property; } unknown[] = {
      {0x52FFFFFF, kDelay, kPropertyText},   // unknown window
      {kMode, kUnknown, kPropertyText},      // unknown unit
      {kFramed, kDelay, kPropertyText},      // unit of another window
      {kMode, kDelay, kPropertyOnOff},        // property the unit does not have
      {kMode, kBackground, kPropertyText},
      {kMode, kToggle, 10},
  };
  for (const auto& c : unknown) {
    CHECK(ReadProperty(c.window, c.unit, c.property) == 0);
    WriteProperty(c.window, c.unit, c.property, 1);  // ignored, must not crash
  }
}

void TestFramedWindow() {
  runtime::CreateAndShowWindow(kFramed, false);
  HWND window = Handle(kFramed, kFramedOwn);
  CHECK(window != nullptr);
  CHECK(seen.framedCreated == 1);
  CHECK(seen.createdSawShownWindowWithControls);
  CheckEqualText(TextOf(window), L"Velmora舞蹈全P", "caption", __LINE__);
  CHECK((GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
  RECT outer;
  GetWindowRect(window, &outer);
  CHECK(outer.left == 10 && outer.top == 10 && outer.right - outer.left == 283 && outer.bottom - outer.top == 257);
  CHECK(SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0);

  struct {
    uint32_t unit;
    const wchar_t* className;
    const wchar_t* text;
    RECT placement;
    bool visible, tabStop;
  } cases[] = {
      {kButton, L"Button", L"舞蹈功能家庭版", {8, 16, 115, 40}, true, true},
      {kHiddenButton, L"Button", L"", {136, 16, 115, 40}, false, false},
      {kLabel, L"Static", L"", {8, 64, 100, 16}, true, false},
      {kProgress, L"msctls_progress32", L"", {120, 64, 100, 16}, true, false},
      {kLink, L"Static", L"官方地址", {16, 104, 232, 24}, true, false},
      {kWebView, L"VelmoraWebPageView", L"http://velmora.invalid/?from=start", {352, 112, 152, 104}, true, true},
      {kPlainEdit, L"Edit", L"", {8, 140, 100, 20}, true, true},
  };
  for (const auto& c : cases) {
    HWND control = Handle(kFramed, c.unit);
    CHECK(control != nullptr);
    if (control == nullptr) continue;
    CHECK(GetParent(control) == window);
    CHECK(_wcsicmp(ClassOf(control).c_str(), c.className) == 0);
    CheckEqualText(TextOf(control), c.text, "control text", __LINE__);
    const RECT placement = PlacementOf(control);
    CHECK(EqualRect(&placement, &c.placement));
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    CHECK(((style & WS_VISIBLE) != 0) == c.visible);
    CHECK(((style & WS_TABSTOP) != 0) == c.tabStop);
  }
  CHECK(Handle(kFramed, kTimer) == nullptr);  // a timer has no window

  // The web page view lies outside the window's client area: never seen.
  RECT client, view;
  GetClientRect(window, &client);
  GetWindowRect(Handle(kFramed, kWebView), &view);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&view), 2);
  CHECK(view.left >= client.right);

  // One font for all controls, one that shows Chinese.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Handle(kFramed, kButton), WM_GETFONT, 0, 0)), sizeof(font), &font);
  const std::wstring face = font.lfFaceName;
  CHECK(face == L"Microsoft YaHei UI" || face == L"SimSun" || face == L"WenQuanYi Micro Hei" ||
        face == L"WenQuanYi Zen Hei" || face == L"Noto Sans CJK SC");

  // Clicked runs the bound routine; the binding of event -1 never runs.
  SendMessageW(Handle(kFramed, kButton), BM_CLICK, 0, 0);
  CHECK(seen.buttonClicked == 1);
  CHECK(seen.neverRun == 0);

  // Tab walks the tab-stop controls in unit order, skipping hidden ones, and wraps.
  SetFocus(Handle(kFramed, kButton));
  for (uint32_t next : {kWebView, kPlainEdit, kButton}) {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    CHECK(runtime::HandleWindowKeys(&tab));
    CHECK(GetFocus() == Handle(kFramed, next));
  }
  MSG letter{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
  CHECK(!runtime::HandleWindowKeys(&letter));

  Pump(400);
  CHECK(seen.timerTicks >= 3);
}

void TestModeWindowLayoutAndPictures() {
  runtime::CreateAndShowWindow(kMode, false);
  HWND window = Handle(kMode, kModeOwn);
  CHECK(window != nullptr);
  CHECK(seen.modeCreated == 1);
  CHECK((GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == 0);
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  CHECK(outer.left == 320 && outer.right - outer.left == 330 && client.right == 330 && client.bottom == 258);

  // Each control is a child of its parent's window, at its place relative to
  // that parent; negative places lie partly outside it.
  struct {
    uint32_t unit, parent;
    const wchar_t* className;
    RECT placement;
  } cases[] = {
      {kFrameGroup, kModeOwn, L"Button", {-8, -8, 336, 264}},
      {kBackground, kFrameGroup, L"VelmoraPictureBox", {8, 7, 352, 220}},
      {kTitle, kBackground, L"VelmoraTransparentLabel", {50, 40, 168, 16}},
      {kToggle, kBackground, L"Button", {32, 40, 15, 15}},
      {kDelay, kBackground, L"Edit", {64, 64, 72, 16}},
      {kAuto, kBackground, L"Button", {32, 88, 64, 16}},
      {kOtherRadio, kFrameGroup, L"Button", {200, 150, 64, 16}},
      {kStrip, kModeOwn, L"VelmoraPictureBox", {-24, 232, 272, 32}},
      {kStripInner, kStrip, L"VelmoraPictureBox", {-128, -8, 272, 32}},
  };
  for (const auto& c : cases) {
    HWND control = Handle(kMode, c.unit);
    CHECK(control != nullptr);
    if (control == nullptr) continue;
    CHECK(GetParent(control) == Handle(kMode, c.parent));
    CHECK(_wcsicmp(ClassOf(control).c_str(), c.className) == 0);
    const RECT placement = PlacementOf(control);
    CHECK(EqualRect(&placement, &c.placement));
  }
  CheckEqualText(TextOf(Handle(kMode, kDelay)), L"10", "edit text", __LINE__);
  CheckEqualText(TextOf(Handle(kMode, kManual)), L"手动打P", "radio caption", __LINE__);
  Pump(200);

  // Pictures at natural size, clipped to their box: the strip's picture is
  // 200 × 20 at (0, 0) of the box, not stretched over the rest; its child box
  // (no picture) covers it up to x = 144.
  HWND strip = Handle(kMode, kStrip);
  CHECK(Near(PixelAt(strip, 170, 10), kStripColour, 0));
  CHECK(!Near(PixelAt(strip, 210, 10), kStripColour));
  CHECK(!Near(PixelAt(strip, 170, 25), kStripColour));
  CHECK(!Near(PixelAt(strip, 100, 10), kStripColour));
  CHECK(Near(PixelAt(Handle(kMode, kBackground), 100, 150), kBackgroundColour, 0));
  // The strip, a later unit, lies over the group box's frame.
  CHECK(ChildWindowFromPointEx(window, POINT{30, 254}, CWP_SKIPINVISIBLE) == strip);
  CHECK(Near(PixelAt(Handle(kMode, kJpegBox), 10, 10), RGB(0, 200, 0), 16));  // tiny.jpg: 24 × 24 green

  // The transparent label shows the picture beneath it and its text in its colour.
  HWND title = Handle(kMode, kTitle);
  CHECK(Near(PixelAt(title, 165, 14), kBackgroundColour, 0));
  bool textPixel = false;
  for (int y = 0; y < 16 && !textPixel; ++y) {
    for (int x = 0; x < 120 && !textPixel; ++x) {
      const COLORREF c = PixelAt(title, x, y);
      textPixel = GetGValue(c) > 90 && GetRValue(c) < 120;
    }
  }
  CHECK(textPixel);

  CHECK(Near(PixelAt(Handle(kMode, kDelay), 66, 8), kEditColour, 0));
  CHECK(Near(PixelAt(Handle(kMode, kToggle), 7, 7), kOffColour, 0));

  // Dragged by its background: the window answers "caption" there, the
  // picture box lets the point through, a control keeps it.
  POINT background{200, 150};
  ClientToScreen(Handle(kMode, kBackground), &background);
  CHECK(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(background.x, background.y)) == HTCAPTION);
  CHECK(SendMessageW(Handle(kMode, kBackground), WM_NCHITTEST, 0, MAKELPARAM(background.x, background.y)) ==
        HTTRANSPARENT);
  POINT onToggle{7, 7};
  ClientToScreen(Handle(kMode, kToggle), &onToggle);
  CHECK(WindowFromPoint(onToggle) == Handle(kMode, kToggle));
}

int FontHeightOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font.lfHeight;
}

// Moved to a monitor of twice the DPI, the window lays itself out again:
// every place, size, font and picture doubled; back at 96 DPI, as described.
void TestDpiChangeRelaysOut() {
  HWND window = Handle(kMode, kModeOwn);
  RECT before;
  GetWindowRect(window, &before);
  struct {
    uint32_t unit;
    RECT at96;
  } cases[] = {
      {kFrameGroup, {-8, -8, 336, 264}},  {kBackground, {8, 7, 352, 220}},      {kTitle, {50, 40, 168, 16}},
      {kToggle, {32, 40, 15, 15}},        {kStripInner, {-128, -8, 272, 32}},   {kBrokenPicture, {240, 100, 40, 24}},
  };
  for (const UINT dpi : {192u, 96u}) {
    const int factor = static_cast<int>(dpi / 96);
    RECT suggested{before.left + 5, before.top + 5, before.left + 5 + 330 * factor, before.top + 5 + 258 * factor};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump(200);
    RECT outer;
    GetWindowRect(window, &outer);
    CHECK(EqualRect(&outer, &suggested));
    for (const auto& c : cases) {
      const RECT placement = PlacementOf(Handle(kMode, c.unit));
      const RECT scaled{c.at96.left * factor, c.at96.top * factor, c.at96.right * factor, c.at96.bottom * factor};
      CHECK(EqualRect(&placement, &scaled));
    }
    CHECK(FontHeightOf(Handle(kMode, kTitle)) == -12 * factor);
    CHECK(FontHeightOf(Handle(kMode, kDelay)) == -12 * factor);
    // The strip's 200 × 20 picture is drawn 200 × 20 times the factor; its
    // child box (no picture) covers it up to x = 144 times the factor.
    HWND strip = Handle(kMode, kStrip);
    CHECK(Near(PixelAt(strip, 190 * factor, 10 * factor), kStripColour, 2));
    CHECK(!Near(PixelAt(strip, 205 * factor, 10 * factor), kStripColour));
    CHECK(!Near(PixelAt(strip, 140 * factor, 10 * factor), kStripColour));
    CHECK(Near(PixelAt(Handle(kMode, kToggle), 14 * factor, 14 * factor), kOffColour, 2));
    CHECK(Near(PixelAt(Handle(kMode, kBrokenPicture), 20 * factor, 12 * factor), GetSysColor(COLOR_BTNFACE), 0));
    CHECK(IsWindowVisible(Handle(kMode, kBrokenPicture)));
  }
}

struct DragPlan {
  POINT from;
  int dx, dy;
};

// Presses the left button at `from`, moves by (dx, dy) in steps, releases:
// real input, from a worker while the user-interface thread dispatches.
DWORD WINAPI Drag(void* argument) {
  const DragPlan& plan = *static_cast<const DragPlan*>(argument);
  auto send = [](DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
    Sleep(40);
  };
  SetCursorPos(plan.from.x, plan.from.y);
  Sleep(100);
  send(MOUSEEVENTF_LEFTDOWN);
  for (int step = 1; step <= 5; ++step) {
    SetCursorPos(plan.from.x + plan.dx * step / 5, plan.from.y + plan.dy * step / 5);
    send(MOUSEEVENTF_MOVE);
  }
  send(MOUSEEVENTF_LEFTUP);
  return 0;
}

void TestFramelessWindowIsDraggedByItsBackground() {
  HWND window = Handle(kMode, kModeOwn);
  RECT before, after;
  GetWindowRect(window, &before);
  DragPlan plan{{0, 0}, 40, 30};
  plan.from = {120, 180};  // on the background picture, away from the controls
  ClientToScreen(Handle(kMode, kBackground), &plan.from);
  HANDLE worker = CreateThread(nullptr, 0, Drag, &plan, 0, nullptr);
  while (MsgWaitForMultipleObjects(1, &worker, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) Pump(0);
  CloseHandle(worker);
  Pump(300);
  GetWindowRect(window, &after);
  CHECK(after.left == before.left + 40 && after.top == before.top + 30);
}

// What the toggle draws and what it answers other programs agree with `on`.
void CheckToggleShows(HWND toggle, bool on, int line) {
  Check(Near(PixelAt(toggle, 7, 7), on ? kOnColour : kOffColour, 0), "toggle picture", line);
  Check(SendMessageW(toggle, BM_GETCHECK, 0, 0) == (on ? BST_CHECKED : BST_UNCHECKED), "toggle BM_GETCHECK", line);
  Check(((SendMessageW(toggle, BM_GETSTATE, 0, 0) & BST_CHECKED) != 0) == on, "toggle BM_GETSTATE", line);
}

void TestToggleFollowsItsProperty(int argc, wchar_t** argv) {
  HWND toggle = Handle(kMode, kToggle);
  CheckToggleShows(toggle, false, __LINE__);
  // The click runs the routine but does not change the property: the
  // routine's worker does, while this thread waits for it.
  SendMessageW(toggle, BM_CLICK, 0, 0);
  CHECK(seen.toggleClicked == 1);
  CHECK(seen.toggleAtClick == 0);
  CHECK(seen.workerWait == WAIT_OBJECT_0);
  CHECK(ReadProperty(kMode, kToggle, kPropertyOnOff) == 1);
  Pump(200);
  CheckToggleShows(toggle, true, __LINE__);

  ScreenshotPause(argc, argv);

  WriteProperty(kMode, kToggle, kPropertyOnOff, 0);  // from this thread
  UpdateWindow(toggle);
  CheckToggleShows(toggle, false, __LINE__);
  WriteOnWorker(kMode, kToggle, kPropertyOnOff, 5);  // any non-zero value is on
  CHECK(ReadProperty(kMode, kToggle, kPropertyOnOff) == 1);
  Pump(200);
  CheckToggleShows(toggle, true, __LINE__);
  // A push picture button keeps the system's answer: never checked.
  CHECK(SendMessageW(Handle(kMode, kClose), BM_GETCHECK, 0, 0) == BST_UNCHECKED);
}

// Every change of the text runs the edit box's changed event once, with
// the new text already in the store: typed, set on the control, or written
// by the application; writing the text it already has runs nothing.
void TestEditText() {
  HWND edit = Handle(kMode, kDelay);
  const int changesBefore = seen.delayChanged;
  auto changed = [&](int count, const std::string& text, int line) {
    Check(seen.delayChanged == changesBefore + count, "changed events", line);
    Check(seen.delayAtChange == text, "text the changed event read", line);
  };
  CHECK(ReadTextOnWorker(kMode, kDelay) == "10");
  SetWindowTextW(edit, L"延时25");
  CHECK(ReadTextOnWorker(kMode, kDelay) == "\xd1\xd3\xca\xb1" "25");
  changed(1, "\xd1\xd3\xca\xb1" "25", __LINE__);
  SendMessageW(edit, EM_SETSEL, 5, 5);
  SendMessageW(edit, WM_CHAR, L'7', 0);  // typed at the end
  CHECK(ReadTextOnWorker(kMode, kDelay) == "\xd1\xd3\xca\xb1" "257");
  changed(2, "\xd1\xd3\xca\xb1" "257", __LINE__);
  WriteOnWorker(kMode, kDelay, kPropertyText, reinterpret_cast<intptr_t>("\xca\xd6" "33"));
  CHECK(ReadTextOnWorker(kMode, kDelay) == "\xca\xd6" "33");
  Pump(200);
  CheckEqualText(TextOf(edit), L"手33", "edit text after a worker's write", __LINE__);
  changed(3, "\xca\xd6" "33", __LINE__);
  WriteProperty(kMode, kDelay, kPropertyText, reinterpret_cast<intptr_t>("\xca\xd6" "33"));
  changed(3, "\xca\xd6" "33", __LINE__);
  WriteProperty(kMode, kDelay, kPropertyText, 0);  // a null text empties it
  CheckEqualText(TextOf(edit), L"", "edit text after writing null", __LINE__);
  changed(4, "", __LINE__);
  WriteProperty(kMode, kDelay, kPropertyText, reinterpret_cast<intptr_t>("48"));
  changed(5, "48", __LINE__);
}

void TestRadioGroups() {
  struct Expect {
    uint32_t unit;
    intptr_t selected;
  };
  auto expect = [](std::initializer_list<Expect> expected, int line) {
    for (const Expect& e : expected) {
      Check(ReadOnWorker(kMode, e.unit, kPropertySelected) == e.selected, "radio property", line);
      const LRESULT check = SendMessageW(Handle(kMode, e.unit), BM_GETCHECK, 0, 0);
      Check(check == (e.selected ? BST_CHECKED : BST_UNCHECKED), "radio check mark", line);
    }
  };
  expect({{kAuto, 1}, {kManual, 0}, {kOtherRadio, 1}}, __LINE__);
  SendMessageW(Handle(kMode, kManual), BM_CLICK, 0, 0);  // the other group keeps its selection
  expect({{kAuto, 0}, {kManual, 1}, {kOtherRadio, 1}}, __LINE__);
  WriteOnWorker(kMode, kAuto, kPropertySelected, 1);
  Pump(200);
  expect({{kAuto, 1}, {kManual, 0}, {kOtherRadio, 1}}, __LINE__);
  WriteProperty(kMode, kOtherRadio, kPropertySelected, 0);
  expect({{kAuto, 1}, {kManual, 0}, {kOtherRadio, 0}}, __LINE__);
}

// A label's text and a control's visibility follow their properties, from
// any thread; a label with a clicked event takes clicks, the others let the
// mouse through to the window beneath.
void TestStatusLine() {
  HWND strip = Handle(kMode, kStatusStrip), line = Handle(kMode, kStatusLine);
  CHECK(!IsWindowVisible(strip));
  CHECK(ReadTextOnWorker(kMode, kStatusLine) == "");
  CheckEqualText(TextOf(line), L"", "status text at the start", __LINE__);

  WriteOnWorker(kMode, kStatusLine, kPropertyText, reinterpret_cast<intptr_t>("\xd7\xb4\xcc\xac OK"));  // "状态 OK"
  WriteOnWorker(kMode, kStatusStrip, kPropertyVisible, 1);
  Pump(300);
  CHECK(IsWindowVisible(strip) && IsWindowVisible(line));
  CHECK(ReadProperty(kMode, kStatusStrip, kPropertyVisible) == 1);
  CHECK(ReadTextOnWorker(kMode, kStatusLine) == "\xd7\xb4\xcc\xac OK");
  CheckEqualText(TextOf(line), L"状态 OK", "status text written", __LINE__);
  int textPixels = 0;
  for (int x = 0; x < 60; ++x) {
    for (int y = 0; y < 16; ++y) textPixels += Near(PixelAt(line, x, y), kStatusColour, 40);
  }
  CHECK(textPixels > 10);
  CHECK(Near(PixelAt(line, 300, 28), kStripColour, 0));  // the strip shows through beside the text

  RECT box;
  GetWindowRect(line, &box);
  const POINT inside{box.left + 100, box.top + 10};
  CHECK(SendMessageW(line, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)) == HTCLIENT);
  CHECK(SendMessageW(Handle(kMode, kTitle), WM_NCHITTEST, 0, 0) == HTTRANSPARENT);
  CHECK(WindowFromPoint(inside) == line);
  SendMessageW(line, WM_LBUTTONUP, 0, MAKELPARAM(100, 10));
  CHECK(seen.statusClicked == 1);

  // Set from another program like any label's text: shown as well.
  SendMessageW(line, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  Pump(200);
  CHECK(Near(PixelAt(line, 10, 8), kStripColour, 0));

  WriteProperty(kMode, kStatusStrip, kPropertyVisible, 0);
  CHECK(!IsWindowVisible(strip));
  CHECK(ReadProperty(kMode, kStatusStrip, kPropertyVisible) == 0);
}

void TestMinimiseAndBringToFront() {
  HWND window = Handle(kMode, kModeOwn);
  WriteOnWorker(kMode, kModeOwn, kPropertySelected, kWindowMinimised);
  Pump(300);
  CHECK(IsIconic(window));
  CHECK(ReadProperty(kMode, kModeOwn, kPropertySelected) == kWindowMinimised);

  // Opening it again brings the same window back; its created event does not run again.
  runtime::CreateAndShowWindow(kMode, false);
  Pump(300);
  CHECK(Handle(kMode, kModeOwn) == window);
  CHECK(!IsIconic(window));
  CHECK(ReadProperty(kMode, kModeOwn, kPropertySelected) == kWindowNormal);
  CHECK(seen.modeCreated == 1);
  CHECK(CountTopWindows(L"VelmoraWindow") == 2);
  CHECK(GetForegroundWindow() == window);
}

void TestCloseFromItsOwnClickAndReopen() {
  HWND window = Handle(kMode, kModeOwn);
  WriteProperty(kMode, kToggle, kPropertyOnOff, 1);
  WriteProperty(kMode, kDelay, kPropertyText, reinterpret_cast<intptr_t>("77"));
  WriteProperty(kMode, kManual, kPropertySelected, 1);

  SendMessageW(Handle(kMode, kClose), BM_CLICK, 0, 0);
  CHECK(seen.closeClicked == 1);
  CHECK(seen.windowAliveInsideClose);  // destroyed once the routine returned
  CHECK(!IsWindow(window));
  CHECK(seen.modeDestroyed == 1);
  CHECK(Handle(kMode, kModeOwn) == nullptr);

  // Workers of a closed window keep reading its values.
  CHECK(ReadOnWorker(kMode, kToggle, kPropertyOnOff) == 1);
  CHECK(ReadTextOnWorker(kMode, kDelay) == "77");

  // A new window starts from the description again.
  runtime::CreateAndShowWindow(kMode, false);
  CHECK(seen.modeCreated == 2);
  CHECK(ReadProperty(kMode, kToggle, kPropertyOnOff) == 0);
  CHECK(ReadTextOnWorker(kMode, kDelay) == "10");
  CHECK(ReadProperty(kMode, kAuto, kPropertySelected) == 1);
  CHECK(ReadProperty(kMode, kManual, kPropertySelected) == 0);
  CheckEqualText(TextOf(Handle(kMode, kDelay)), L"10", "edit text after reopening", __LINE__);
  CHECK(SendMessageW(Handle(kMode, kAuto), BM_GETCHECK, 0, 0) == BST_CHECKED);
  Pump(200);
  CHECK(Near(PixelAt(Handle(kMode, kToggle), 7, 7), kOffColour, 0));

  // Destroyed from a worker: posted, done when this thread dispatches.
  window = Handle(kMode, kModeOwn);
  CHECK(OnWorker([] { runtime::DestroyWindowById(kMode); }));
  Pump(200);
  CHECK(!IsWindow(window));
  CHECK(seen.modeDestroyed == 2);
}

DWORD WINAPI CloseModalSoon(void*) {
  Sleep(300);
  runtime::DestroyWindowById(kModal);
  return 0;
}

void TestModalAndClose() {
  HWND framed = Handle(kFramed, kFramedOwn);
  HANDLE closer = CreateThread(nullptr, 0, CloseModalSoon, nullptr, 0, nullptr);
  runtime::CreateAndShowWindow(kModal, true);  // returns once the worker closed it
  CHECK(WaitForSingleObject(closer, 5000) == WAIT_OBJECT_0);
  CloseHandle(closer);
  CHECK(Handle(kModal, kModalOwn) == nullptr);
  CHECK(IsWindowEnabled(framed));

  // The frame's close box: destroyed event, window gone.
  SendMessageW(framed, WM_CLOSE, 0, 0);
  CHECK(!IsWindow(framed));
  CHECK(seen.framedDestroyed == 1);
  runtime::DestroyWindowById(kFramed);  // no longer open: nothing happens
  runtime::DestroyWindowById(0x52FFFFFF);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetProcessDPIAware();
  const std::vector<uint8_t> jpeg = JpegBesideProgram();
  CHECK(!jpeg.empty());
  auto read = form::Read(form::Write(Descriptions(jpeg)));
  CHECK(read.value.has_value());
  if (!read) {
    std::printf("form: %s at %llu\n", read.error.what.c_str(), static_cast<unsigned long long>(read.error.where));
    return 1;
  }
  const form::Form descriptions = *read;
  runtime::SetTextAllocator(CountingAllocate);
  runtime::InitWindows({&descriptions, Resolve, nullptr});

  TestReadsBeforeAnyWindow();
  TestFramedWindow();
  TestModeWindowLayoutAndPictures();
  TestDpiChangeRelaysOut();
  TestFramelessWindowIsDraggedByItsBackground();
  TestToggleFollowsItsProperty(argc, argv);
  TestEditText();
  TestRadioGroups();
  TestStatusLine();
  TestMinimiseAndBringToFront();
  TestCloseFromItsOwnClickAndReopen();
  TestModalAndClose();

  std::printf(failures ? "windows e2e: %d failure(s)\n" : "windows e2e: all passed\n", failures);
  return failures ? 1 : 0;
}
