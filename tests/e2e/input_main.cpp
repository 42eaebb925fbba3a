// velmora-input.exe: sends keys and clicks from inside Wine with SendInput,
// the way a user's keyboard and mouse would, to the foreground window.
//
// It presses as a person does, whatever a caller asks: a key or mouse button
// goes down again no sooner than kSameKeyGapMs after its release (a key-down
// waits for that), and a click holds its button kClickHoldMs. The rule spans
// every command of one run, so a session that keeps one driver for all its
// input (tests/e2e/velmora_wine.py does) never presses a key sooner.
#include <windows.h>
#include <mmsystem.h>

#include <cctype>
#include <string>
#include <vector>

#include "command_loop.h"
#include "windows_found.h"

namespace {

using namespace e2e;

constexpr char kUsage[] =
    "usage: velmora-input.exe COMMAND | --stdin\n"
    "  keys [--to TARGET] [--gap MS] [--hold MS] [--repeat-delay MS --repeat-rate N] KEY...\n"
    "       press keys in turn (down, hold, up, gap); with a repeat delay, a held key\n"
    "       goes down again N times a second from that long after its first key-down,\n"
    "       as a keyboard repeats it\n"
    "       KEY: left up right down space return escape tab f1..f12 a..z 0..9 0xNN,\n"
    "            down:KEY or up:KEY for one half of a press\n"
    "  click [--to TARGET] [--right] X Y             click at a screen point\n"
    "  point X Y                                     move the pointer to a screen point, no click\n"
    "  drag X1 Y1 X2 Y2                              press the left button at one point, move the\n"
    "                                                pointer to the other in steps, release it there\n"
    "  focus TARGET                                  bring a window to the foreground\n"
    "  TARGET: hwnd:0x..., title:TEXT, process:NAME\n"
    "A key or button goes down again no sooner than 100 ms after its release (the\n"
    "press waits), and a click holds its button 100 ms, as a person's would.\n";

struct NamedKey {
  const char* name;
  int vk;
};
constexpr NamedKey kNamedKeys[] = {
    {"left", VK_LEFT},     {"up", VK_UP},         {"right", VK_RIGHT},   {"down", VK_DOWN},
    {"space", VK_SPACE},   {"return", VK_RETURN}, {"enter", VK_RETURN},  {"escape", VK_ESCAPE},
    {"tab", VK_TAB},       {"back", VK_BACK},     {"insert", VK_INSERT}, {"delete", VK_DELETE},
    {"home", VK_HOME},     {"end", VK_END},       {"prior", VK_PRIOR},   {"next", VK_NEXT},
    {"shift", VK_SHIFT},   {"control", VK_CONTROL}, {"alt", VK_MENU},
};

int KeyCode(const std::string& name) {
  for (const NamedKey& key : kNamedKeys)
    if (name == key.name) return key.vk;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24) return VK_F1 + n - 1;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::toupper(static_cast<unsigned char>(name[0]));
  }
  long long code = 0;
  if (name.rfind("0x", 0) == 0 && ParseInt(name, code) && code > 0 && code < 256) return static_cast<int>(code);
  return 0;
}

// Keys whose scan code comes with the extended prefix on a real keyboard.
bool IsExtendedKey(int vk) {
  switch (vk) {
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_DIVIDE: case VK_NUMLOCK: case VK_SNAPSHOT:
      return true;
  }
  return false;
}

// A person's finger takes this long at least between letting a key or button
// up and pressing it again; a click holds its button this long.
constexpr double kSameKeyGapMs = 100;
constexpr DWORD kClickHoldMs = 100;

// Milliseconds on the performance counter (GetTickCount64 may step by 16 ms).
double NowMs() {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Per virtual key (the mouse buttons are VK_LBUTTON and VK_RBUTTON): whether
// this driver holds it down, and when it last let it up (0: never).
struct KeyRecord {
  bool down = false;
  double releasedMs = 0;
};
KeyRecord keyRecords[256];

// Sends one key or button event: a press of a key that is up waits until
// kSameKeyGapMs have passed since its release; a key-down of a key already
// held is the keyboard repeating it and goes at once. The release is stamped
// after the system has taken it, the press before it is sent, so the system
// sees at least the gap between them.
bool SendEvent(int vk, bool down, INPUT input) {
  KeyRecord& record = keyRecords[vk & 0xFF];
  if (down && !record.down && record.releasedMs > 0) {
    for (double left = record.releasedMs + kSameKeyGapMs - NowMs(); left > 0;
         left = record.releasedMs + kSameKeyGapMs - NowMs()) {
      Sleep(static_cast<DWORD>(left) + 1);
    }
  }
  if (SendInput(1, &input, sizeof input) != 1) return false;
  record.down = down;
  if (!down) record.releasedMs = NowMs();
  return true;
}

bool SendKey(int vk, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(vk);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  return SendEvent(vk, down, input);
}

// The absolute coordinate (0-65535 across the virtual screen) that the
// system maps back to exactly this pixel: it takes (n * size) >> 16.
LONG Normalised(int pixel, int origin, int size) {
  return static_cast<LONG>((static_cast<long long>(pixel - origin) * 65536 + size - 1) / size);
}

// A pointer event at a screen point: every move, press and release carries
// its point, as a mouse's own events do. Under Wine a program handling an
// X server event late can put the pointer back where an earlier event left
// it; an event that named no point would then land there, a press on the
// window clicked before and a release elsewhere (no click, or on a frameless
// window's background a drag). `buttons` is 0 for a move alone.
bool SendPointer(DWORD buttons, int x, int y, int vk) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Normalised(x, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
  input.mi.dy = Normalised(y, GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  input.mi.dwFlags = buttons | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  if (buttons == 0) return SendInput(1, &input, sizeof input) == 1;
  return SendEvent(vk, (buttons & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN)) != 0, input);
}

bool SendButton(bool right, bool down, int x, int y) {
  const DWORD buttons = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                              : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  return SendPointer(buttons, x, y, right ? VK_RBUTTON : VK_LBUTTON);
}

// The pointer moved to a screen point, as a mouse moving there does.
bool SendMove(int x, int y) { return SendPointer(0, x, y, 0); }

// Makes `target` the foreground window and waits (bounded) until it is.
std::string Focus(const std::string& target) {
  std::string error;
  std::vector<HWND> found = WaitForWindows(target, 3000, error);
  if (!error.empty()) return error;
  if (found.empty()) return "no window for " + target;
  HWND window = found.front();
  ULONGLONG deadline = GetTickCount64() + 2000;
  while (GetForegroundWindow() != window) {
    if (GetTickCount64() >= deadline) return "cannot bring " + target + " to the foreground";
    SetForegroundWindow(window);
    Sleep(10);
  }
  // The foreground moves at once; the window's own thread takes the
  // activation (and gives a control the focus) when it next reads its
  // messages. A click sent before that lands in a control that then loses
  // the focus while its button is down, and the click is dropped: wait
  // until the thread has made the window its active one and has handled
  // every message sent to it so far.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  deadline = GetTickCount64() + 5000;  // a slow (emulated) program takes its messages late
  while (!GetGUIThreadInfo(thread, &info) || info.hwndActive != window) {
    if (GetTickCount64() >= deadline) return target + " is in front but its thread has not activated it";
    Sleep(10);
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  return {};
}

// Holds a key that is down for `hold` ms; with a repeat delay, sends its
// key-down again `rate` times a second from `delay` ms on, as a keyboard
// repeats a held key. False when the system refused a key-down.
bool Hold(int vk, long long hold, long long delay, long long rate) {
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG end = start + static_cast<ULONGLONG>(hold);
  if (delay > 0 && rate > 0) {
    for (long long n = 0;; ++n) {
      const ULONGLONG repeat = start + static_cast<ULONGLONG>(delay + n * 1000 / rate);
      if (repeat >= end) break;
      const ULONGLONG now = GetTickCount64();
      if (repeat > now) Sleep(static_cast<DWORD>(repeat - now));
      if (!SendKey(vk, true)) return false;
    }
  }
  const ULONGLONG now = GetTickCount64();
  if (end > now) Sleep(static_cast<DWORD>(end - now));
  return true;
}

std::string Keys(std::vector<std::string> words, std::string& out) {
  std::string target = TakeOption(words, "--to", "");
  long long gap = 0, hold = 0, repeatDelay = 0, repeatRate = 0;
  if (!ParseInt(TakeOption(words, "--gap", "30"), gap) || !ParseInt(TakeOption(words, "--hold", "20"), hold) ||
      gap < 0 || hold < 0) {
    return "--gap and --hold take milliseconds";
  }
  if (!ParseInt(TakeOption(words, "--repeat-delay", "0"), repeatDelay) ||
      !ParseInt(TakeOption(words, "--repeat-rate", "0"), repeatRate) || repeatDelay < 0 || repeatRate < 0 ||
      repeatRate > 1000 || (repeatDelay > 0) != (repeatRate > 0)) {
    return "--repeat-delay takes milliseconds and --repeat-rate repeats a second (1-1000), both or neither";
  }
  if (words.size() < 2) return "keys needs at least one key";
  if (!target.empty()) {
    std::string error = Focus(target);
    if (!error.empty()) return error;
  }
  for (size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    bool onlyDown = word.rfind("down:", 0) == 0, onlyUp = word.rfind("up:", 0) == 0;
    if (onlyDown || onlyUp) word = word.substr(word.find(':') + 1);
    int vk = KeyCode(word);
    if (vk == 0) return "unknown key " + words[i];
    if (!onlyUp && !SendKey(vk, true)) return "SendInput refused " + words[i];
    if (!onlyDown && !onlyUp && !Hold(vk, hold, repeatDelay, repeatRate)) return "SendInput refused " + words[i];
    if (!onlyDown && !SendKey(vk, false)) return "SendInput refused " + words[i];
    if (i + 1 < words.size()) Sleep(static_cast<DWORD>(gap));
    out += "sent " + words[i] + " vk=" + Hex(static_cast<uintptr_t>(vk)) + "\n";
  }
  return {};
}

std::string Click(std::vector<std::string> words, std::string& out) {
  std::string target = TakeOption(words, "--to", "");
  bool right = TakeFlag(words, "--right");
  long long x = 0, y = 0;
  if (words.size() != 3 || !ParseInt(words[1], x) || !ParseInt(words[2], y)) return "click needs X Y";
  if (!target.empty()) {
    std::string error = Focus(target);
    if (!error.empty()) return error;
  }
  if (!SendMove(static_cast<int>(x), static_cast<int>(y))) return "SendInput refused the move";
  if (!SendButton(right, true, static_cast<int>(x), static_cast<int>(y))) return "SendInput refused the click";
  Sleep(kClickHoldMs);
  if (!SendButton(right, false, static_cast<int>(x), static_cast<int>(y))) return "SendInput refused the click";
  out += "clicked " + std::to_string(x) + "," + std::to_string(y) + "\n";
  return {};
}

// A hand dragging with the left button: down at the start, the pointer
// carried to the end in steps a person's movement would make, up there.
std::string Drag(const std::vector<std::string>& words, std::string& out) {
  constexpr int kSteps = 12;
  constexpr DWORD kStepMs = 25;
  long long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (words.size() != 5 || !ParseInt(words[1], x1) || !ParseInt(words[2], y1) || !ParseInt(words[3], x2) ||
      !ParseInt(words[4], y2)) {
    return "drag needs X1 Y1 X2 Y2";
  }
  if (!SendMove(static_cast<int>(x1), static_cast<int>(y1))) return "SendInput refused the move";
  if (!SendButton(false, true, static_cast<int>(x1), static_cast<int>(y1))) return "SendInput refused the button";
  Sleep(kStepMs);
  for (int step = 1; step <= kSteps; ++step) {
    const long long x = x1 + (x2 - x1) * step / kSteps, y = y1 + (y2 - y1) * step / kSteps;
    if (!SendMove(static_cast<int>(x), static_cast<int>(y))) {
      SendButton(false, false, static_cast<int>(x), static_cast<int>(y));
      return "SendInput refused the move";
    }
    Sleep(kStepMs);
  }
  Sleep(kClickHoldMs);
  if (!SendButton(false, false, static_cast<int>(x2), static_cast<int>(y2))) return "SendInput refused the button";
  out += "dragged " + std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) + "," +
         std::to_string(y2) + "\n";
  return {};
}

std::string Handle(const std::vector<std::string>& words, std::string& out) {
  const std::string& command = words[0];
  if (command == "keys") return Keys(words, out);
  if (command == "click") return Click(words, out);
  if (command == "drag") return Drag(words, out);
  if (command == "point") {
    long long x = 0, y = 0;
    if (words.size() != 3 || !ParseInt(words[1], x) || !ParseInt(words[2], y)) return "point needs X Y";
    if (!SendMove(static_cast<int>(x), static_cast<int>(y))) return "SendInput refused the move";
    out += "pointed " + std::to_string(x) + "," + std::to_string(y) + "\n";
    return {};
  }
  if (command == "focus") {
    if (words.size() != 2) return "focus needs a target";
    return Focus(words[1]);
  }
  return "unknown command " + command;
}

}  // namespace

int main(int argc, char** argv) {
  timeBeginPeriod(1);
  int code = RunCommands(argc, argv, kUsage, Handle);
  timeEndPeriod(1);
  return code;
}
