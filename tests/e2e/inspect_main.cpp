// velmora-inspect.exe: looks at windows and the screen from inside Wine:
// finds windows, lists their controls, reads pixels, captures a part of the
// screen to a BMP file, dismisses message boxes, moves windows, and reads
// what a soak checks: whether a window answers and which keys are down.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "command_loop.h"
#include "runtime/windows/font.h"
#include "tools/pictures/bmp_file.h"
#include "win32/handles.h"
#include "windows_found.h"

namespace {

using namespace e2e;

constexpr char kUsage[] =
    "usage: velmora-inspect.exe COMMAND | --stdin\n"
    "  find [--timeout MS] TARGET        list matching windows with their rectangles\n"
    "  controls TARGET                   list the child windows of the first match\n"
    "  threads TARGET                    count the threads of the process owning the first match\n"
    "  modules TARGET                    list the files of the modules loaded in that process\n"
    "  pixel X Y [X Y ...]               read screen pixels\n"
    "  capture LEFT TOP RIGHT BOTTOM FILE  save a part of the screen as a 24-bit BMP\n"
    "  dismiss [--timeout MS] [--process NAME] [--button TEXT]\n"
    "                                    press the default (or named) button of a message box, print its text\n"
    "  close TARGET                      ask the first match to close (WM_CLOSE)\n"
    "  show TARGET 0|1                   hide or show the first match (without activating it)\n"
    "  textfit TARGET DPI                per child with a text: its box and the text's extent in the\n"
    "                                    controls' font at DPI, lines as the text breaks them\n"
    "  foreground                        describe the foreground window\n"
    "  answers TARGET MS                 send WM_NULL to the first match, print how long it took to answer\n"
    "  keys VK [VK ...]                  print the keys (hex codes) that are down, and those pressed since\n"
    "                                    the last query\n"
    "  move TARGET X Y                   move the first match's top-left corner to a screen point\n"
    "  resize TARGET W H                 give the first match this outer size (corner and z-order kept)\n"
    "  state TARGET max|restore|top      maximise or restore the first match, or lay it over the others\n"
    "  settext TARGET TEXT               set the first match's window text (WM_SETTEXT)\n"
    "  TARGET: hwnd:0x..., title:TEXT, process:NAME\n";

using velmora::win32::OwnedBitmap;
using velmora::win32::OwnedHandle;
using velmora::win32::OwnedMemoryDc;
using velmora::win32::OwnFile;
using velmora::win32::Selected;
using velmora::win32::WindowDc;

std::string Describe(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  return "window hwnd=" + Hex(reinterpret_cast<uintptr_t>(window)) + " pid=" + std::to_string(pid) +
         " process=" + Quote(ProcessName(pid)) + " class=" + Quote(WindowClass(window)) +
         " title=" + Quote(WindowTitle(window)) + " outer=" + RectText(outer) + " client=" + RectText(client) +
         " minimised=" + (IsIconic(window) ? "1" : "0") + "\n";
}

HWND FirstWindow(const std::string& target, std::string& error) {
  std::vector<HWND> found = FindWindows(target, error);
  if (found.empty() && error.empty()) error = "no window for " + target;
  return found.empty() ? nullptr : found.front();
}

std::string Find(std::vector<std::string> words, std::string& out) {
  long long timeout = 0;
  if (!ParseInt(TakeOption(words, "--timeout", "0"), timeout)) return "--timeout takes milliseconds";
  if (words.size() != 2) return "find needs one target";
  std::string error;
  std::vector<HWND> found = WaitForWindows(words[1], timeout, error);
  if (!error.empty()) return error;
  if (found.empty()) return "no window for " + words[1];
  for (HWND window : found) out += Describe(window);
  return {};
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

// " checked=0|1" for a button (its BM_GETCHECK state), nothing for other
// controls or a button whose thread does not answer.
std::string Checked(HWND control) {
  if (WindowClass(control) != "Button") return {};
  DWORD_PTR state = 0;
  if (SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &state) == 0) return {};
  return std::string(" checked=") + (state == BST_CHECKED ? "1" : "0");
}

std::string Controls(const std::vector<std::string>& words, std::string& out) {
  if (words.size() != 2) return "controls needs one target";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    RECT rect{};
    GetWindowRect(child, &rect);
    out += "control hwnd=" + Hex(reinterpret_cast<uintptr_t>(child)) +
           " id=" + std::to_string(GetDlgCtrlID(child)) + " class=" + Quote(WindowClass(child)) +
           " text=" + Quote(ControlText(child)) + " rect=" + RectText(rect) +
           " visible=" + (IsWindowVisible(child) ? "1" : "0") + " enabled=" + (IsWindowEnabled(child) ? "1" : "0") +
           Checked(child) + "\n";
  }
  return {};
}

std::string Pixel(const std::vector<std::string>& words, std::string& out) {
  if (words.size() < 3 || words.size() % 2 == 0) return "pixel needs X Y pairs";
  WindowDc screen(nullptr);
  if (screen.get() == nullptr) return "no screen device context";
  for (size_t i = 1; i + 1 < words.size(); i += 2) {
    long long x = 0, y = 0;
    if (!ParseInt(words[i], x) || !ParseInt(words[i + 1], y)) return "bad point " + words[i] + " " + words[i + 1];
    COLORREF colour = GetPixel(screen.get(), static_cast<int>(x), static_cast<int>(y));
    if (colour == CLR_INVALID) {
      out += "pixel x=" + std::to_string(x) + " y=" + std::to_string(y) + " invalid\n";
      continue;
    }
    out += "pixel x=" + std::to_string(x) + " y=" + std::to_string(y) + " r=" + std::to_string(GetRValue(colour)) +
           " g=" + std::to_string(GetGValue(colour)) + " b=" + std::to_string(GetBValue(colour)) + "\n";
  }
  return {};
}

std::string Capture(const std::vector<std::string>& words, std::string& out) {
  long long left = 0, top = 0, right = 0, bottom = 0;
  if (words.size() != 6 || !ParseInt(words[1], left) || !ParseInt(words[2], top) || !ParseInt(words[3], right) ||
      !ParseInt(words[4], bottom)) {
    return "capture needs LEFT TOP RIGHT BOTTOM FILE";
  }
  int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return "empty or huge rectangle";
  WindowDc screen(nullptr);
  OwnedMemoryDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!screen.get() || !memory || !bitmap || bits == nullptr) return "cannot set up the capture";
  BOOL copied = FALSE;
  {
    Selected selected(memory.get(), bitmap.get());
    copied = selected && BitBlt(memory.get(), 0, 0, width, height, screen.get(), static_cast<int>(left),
                                static_cast<int>(top), SRCCOPY | CAPTUREBLT);
    GdiFlush();
  }
  if (!copied) return "BitBlt from the screen failed";
  const uint32_t pixelBytes = velmora::pictures::BmpRowBytes(width) * static_cast<uint32_t>(height);
  std::vector<uint8_t> file = velmora::pictures::BmpHeader(width, height);
  const uint8_t* pixels = static_cast<const uint8_t*>(bits);
  file.insert(file.end(), pixels, pixels + pixelBytes);
  std::ofstream stream(Wide(words[5]).c_str(), std::ios::binary);
  if (!stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()))) {
    return "cannot write " + words[5];
  }
  out += "captured " + std::to_string(width) + "x" + std::to_string(height) + " " + Quote(words[5]) + "\n";
  return {};
}

// The button Enter would press: the dialog's default, else the first
// default-styled push button, else the first button.
HWND DefaultButton(HWND dialog) {
  LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(defaultId) == DC_HASDEFID) {
    if (HWND button = GetDlgItem(dialog, LOWORD(defaultId))) return button;
  }
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  HWND first = nullptr;
  for (HWND child : children) {
    if (WindowClass(child) != "Button" || !IsWindowVisible(child)) continue;
    if ((GetWindowLongW(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) return child;
    if (first == nullptr) first = child;
  }
  return first;
}

// The button whose caption, without its '&' marks, is `text`.
HWND ButtonByText(HWND dialog, const std::string& text) {
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    std::string caption = WindowTitle(child);
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    if (WindowClass(child) == "Button" && caption == text) return child;
  }
  return nullptr;
}

// A message box: a dialog of class #32770 whose text sits in the static control 0xFFFF.
std::string Dismiss(std::vector<std::string> words, std::string& out) {
  long long timeout = 0;
  if (!ParseInt(TakeOption(words, "--timeout", "0"), timeout)) return "--timeout takes milliseconds";
  std::string process = TakeOption(words, "--process", "");
  std::string buttonText = TakeOption(words, "--button", "");
  if (words.size() != 1) return "dismiss takes only --timeout, --process and --button";
  std::string error;
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout);
  while (true) {
    std::vector<HWND> found = FindWindows(process.empty() ? "title:" : "process:" + process, error);
    if (!error.empty()) return error;
    for (HWND window : found) {
      if (WindowClass(window) != "#32770") continue;
      wchar_t text[4096] = {};
      GetDlgItemTextW(window, 0xFFFF, text, 4096);
      HWND button = buttonText.empty() ? DefaultButton(window) : ButtonByText(window, buttonText);
      if (button == nullptr && !buttonText.empty()) return "the message box has no button " + buttonText;
      out += "message title=" + Quote(WindowTitle(window)) + " text=" + Quote(Utf8(text)) +
             " button=" + Quote(button ? WindowTitle(button) : std::string()) + "\n";
      if (button) PostMessageW(button, BM_CLICK, 0, 0);
      else PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return {};
    }
    if (GetTickCount64() >= deadline) return "no message box";
    Sleep(20);
  }
}

// The number of threads of the process that owns the target's window.
std::string Threads(const std::vector<std::string>& words, std::string& out) {
  if (words.size() != 2) return "threads needs one target";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const OwnedHandle snapshot = OwnFile(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return "no thread snapshot";
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == process) ++count;
  }
  out += "threads pid=" + std::to_string(process) + " count=" + std::to_string(count) + "\n";
  return {};
}

std::string Modules(const std::vector<std::string>& words, std::string& out) {
  if (words.size() != 2) return "modules needs one target";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const OwnedHandle snapshot = OwnFile(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process));
  if (!snapshot) return "no module snapshot";
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry)) {
    out += "module path=" + Quote(Utf8(entry.szExePath)) + "\n";
  }
  return {};
}

// A window made another size, maximised, restored or laid on top, as a user
// or a game's own settings would (for the status line's checks).
std::string Reshape(const std::vector<std::string>& words, std::string& out) {
  long long width = 0, height = 0;
  const bool resize = words[0] == "resize";
  if (resize ? words.size() != 4 || !ParseInt(words[2], width) || !ParseInt(words[3], height)
             : words.size() != 3 || (words[2] != "max" && words[2] != "restore" && words[2] != "top")) {
    return resize ? "resize needs a target, W and H" : "state needs a target and max, restore or top";
  }
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  if (resize) {
    if (!SetWindowPos(window, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
      return "cannot resize " + words[1];
    }
  } else if (words[2] == "top") {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    ShowWindow(window, words[2] == "max" ? SW_MAXIMIZE : SW_RESTORE);
  }
  out += words[0] + " " + Hex(reinterpret_cast<uintptr_t>(window)) + "\n";
  return {};
}

std::string Show(const std::vector<std::string>& words, std::string& out) {
  if (words.size() != 3 || (words[2] != "0" && words[2] != "1")) return "show needs a target and 0 or 1";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  ShowWindow(window, words[2] == "1" ? SW_SHOWNA : SW_HIDE);
  out += "shown " + Hex(reinterpret_cast<uintptr_t>(window)) + " " + words[2] + "\n";
  return {};
}

// The extent of each line of `text` (lines end at CR LF or LF) in the DC's
// font: the widest line and the lines' total height.
SIZE TextExtent(HDC dc, const std::wstring& text) {
  SIZE extent{0, 0};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    SIZE size{0, 0};
    if (!line.empty()) GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    extent.cx = std::max(extent.cx, size.cx);
    extent.cy += metrics.tmHeight;
    start = end + 1;
  }
  return extent;
}

std::string TextFit(const std::vector<std::string>& words, std::string& out) {
  long long dpi = 0;
  if (words.size() != 3 || !ParseInt(words[2], dpi) || dpi <= 0 || dpi > 1000) return "textfit needs a target and a DPI";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  velmora::win32::OwnedFont font =
      velmora::runtime::win::CreateUiFont(velmora::runtime::win::FindUiFace(), static_cast<UINT>(dpi));
  WindowDc screen(nullptr);
  OwnedMemoryDc dc(CreateCompatibleDC(screen.get()));
  if (!font || !dc) return "cannot make the font";
  const Selected selected(dc.get(), font.get());
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
    if (text.empty()) continue;
    RECT box{};
    GetClientRect(child, &box);
    const SIZE extent = TextExtent(dc.get(), text);
    out += "text hwnd=" + Hex(reinterpret_cast<uintptr_t>(child)) + " class=" + Quote(WindowClass(child)) +
           " text=" + Quote(Utf8(text)) + " box=" + std::to_string(box.right) + "," + std::to_string(box.bottom) +
           " extent=" + std::to_string(extent.cx) + "," + std::to_string(extent.cy) + "\n";
  }
  return {};
}

// Whether the window's thread answers a message within `ms`, and how fast.
std::string Answers(const std::vector<std::string>& words, std::string& out) {
  long long ms = 0;
  if (words.size() != 3 || !ParseInt(words[2], ms) || ms <= 0) return "answers needs one target and milliseconds";
  std::string error;
  HWND window = FirstWindow(words[1], error);
  if (window == nullptr) return error;
  const ULONGLONG start = GetTickCount64();
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(ms), &result) == 0) {
    return "no answer within " + std::to_string(ms) + " ms";
  }
  out += "answered ms=" + std::to_string(GetTickCount64() - start) + "\n";
  return {};
}

std::string KeysDown(const std::vector<std::string>& words, std::string& out) {
  if (words.size() < 2) return "keys needs key codes";
  std::string down, pressed;
  for (size_t i = 1; i < words.size(); ++i) {
    long long vk = 0;
    if (!ParseInt(words[i], vk) || vk < 1 || vk > 255) return "bad key code " + words[i];
    const SHORT state = GetAsyncKeyState(static_cast<int>(vk));
    const std::string code = Hex(static_cast<uintptr_t>(vk));
    if (state < 0) down += (down.empty() ? "" : ",") + code;
    if (state & 1) pressed += (pressed.empty() ? "" : ",") + code;
  }
  out += "keys down=" + Quote(down) + " pressed=" + Quote(pressed) + "\n";
  return {};
}

std::string Handle(const std::vector<std::string>& words, std::string& out) {
  const std::string& command = words[0];
  if (command == "find") return Find(words, out);
  if (command == "controls") return Controls(words, out);
  if (command == "pixel") return Pixel(words, out);
  if (command == "capture") return Capture(words, out);
  if (command == "dismiss") return Dismiss(words, out);
  if (command == "threads") return Threads(words, out);
  if (command == "modules") return Modules(words, out);
  if (command == "show") return Show(words, out);
  if (command == "textfit") return TextFit(words, out);
  if (command == "answers") return Answers(words, out);
  if (command == "keys") return KeysDown(words, out);
  if (command == "resize" || command == "state") return Reshape(words, out);
  if (command == "move") {
    long long x = 0, y = 0;
    if (words.size() != 4 || !ParseInt(words[2], x) || !ParseInt(words[3], y)) return "move needs a target, X and Y";
    std::string error;
    HWND window = FirstWindow(words[1], error);
    if (window == nullptr) return error;
    if (!SetWindowPos(window, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
      return "cannot move " + words[1];
    }
    out += "moved " + Hex(reinterpret_cast<uintptr_t>(window)) + "\n";
    return {};
  }
  if (command == "close") {
    std::string error;
    HWND window = words.size() == 2 ? FirstWindow(words[1], error) : nullptr;
    if (window == nullptr) return words.size() == 2 ? error : "close needs one target";
    PostMessageW(window, WM_CLOSE, 0, 0);
    out += "closing " + Hex(reinterpret_cast<uintptr_t>(window)) + "\n";
    return {};
  }
  if (command == "settext") {  // as any program may set a window's text
    std::string error;
    HWND window = words.size() == 3 ? FirstWindow(words[1], error) : nullptr;
    if (window == nullptr) return words.size() == 3 ? error : "settext needs a target and a text";
    DWORD_PTR result = 0;
    const std::wstring text = Wide(words[2]);
    if (SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 1000,
                            &result) == 0) {
      return "no answer from " + words[1];
    }
    out += "text set " + Hex(reinterpret_cast<uintptr_t>(window)) + "\n";
    return {};
  }
  if (command == "foreground") {
    HWND window = GetForegroundWindow();
    if (window == nullptr) return "no foreground window";
    out += Describe(window);
    return {};
  }
  return "unknown command " + command;
}

}  // namespace

int main(int argc, char** argv) { return RunCommands(argc, argv, kUsage, Handle); }
