/*
 * Turns a target text into a list of visible top-level windows, and turns window facts into texts
 * for the helper programs to print. FindWindows splits the target at its first colon. A handle
 * target is checked with IsWindow. Title and process targets enumerate visible windows through
 * CollectVisible and filter them, reading titles with WindowTitle and executable names with
 * ProcessName. WaitForWindows repeats FindWindows every 20 ms until there is a match, an error or
 * the deadline. Utf8 and Wide convert between UTF-16 and UTF-8, so texts are printed and compared
 * in one encoding.
 */
#include "windows_found.h"

#include <algorithm>
#include <cwctype>

#include "command_loop.h"
#include "win32/handles.h"

namespace e2e {
namespace {


// Lowercases each wide character with towlower under the current C locale, so process names
// compare in any case.
std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// EnumWindows callback whose LPARAM carries a pointer to the caller's vector; returning TRUE keeps
// the enumeration going, so every visible top-level window is collected.
BOOL CALLBACK CollectVisible(HWND window, LPARAM list) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call has no output buffer and returns the byte count needed; the second fills a
  // string of exactly that size, so no terminator is added. Empty input returns early because a
  // zero length makes the call fail.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // Same two-pass sizing as Utf8, in the other direction.
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote or backslash gets a backslash before it, so a"b comes out as "a\"b" with its outer
    // quotes.
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

std::string Hex(uintptr_t value) {
  char text[32];
  // Lowercase hex with a 0x prefix, so 4660 gives 0x1234.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string WindowTitle(HWND window) {
  // The reported length may be larger than the title, so the buffer has one more slot for the
  // terminator. The text is then cut to the count GetWindowTextW returns, which is 0 on failure
  // and gives an empty title.
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = GetWindowTextW(window, text.data(), length + 1);
  text.resize(std::max(length, 0));
  return Utf8(text);
}

std::string ControlText(HWND window) {
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG with a one-second limit stops a hung window from stalling the helper. If the
  // length query fails or times out, the title is used instead.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
    return WindowTitle(window);
  }
  // Caps the length at 1 << 20 characters (1048576), so a huge reported length cannot request an
  // unbounded buffer.
  length = std::min<DWORD_PTR>(length, 1 << 20);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 1000,
                      &copied);
  // The copied count excludes the terminator. Clamping it to length keeps a larger reply inside
  // the buffer. A failed WM_GETTEXT leaves copied at 0 and gives an empty text.
  text.resize(std::min<DWORD_PTR>(copied, length));
  return Utf8(text);
}

std::string WindowClass(HWND window) {
  wchar_t name[256] = {};
  // Longer class names are truncated to 255 characters. The zero-filled array keeps the text
  // terminated if the call fails.
  GetClassNameW(window, name, 256);
  return Utf8(name);
}

std::string ProcessName(DWORD pid) {
  // OwnedHandle closes the process handle on every return path. A process that cannot be opened
  // gives an empty name.
  velmora::win32::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  // On success, size holds the number of characters written, not counting the terminator.
  std::wstring full(path, size);
  // Keeps what follows the last slash of either kind, so C:\Games\app.exe gives app.exe.
  size_t slash = full.find_last_of(L"\\/");
  return Utf8(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::vector<HWND> FindWindows(const std::string& target, std::string& error) {
  // Splits at the first colon only, so a title may itself contain colons: title:a:b searches for
  // a:b.
  size_t colon = target.find(':');
  std::string kind = target.substr(0, colon);
  std::string value = colon == std::string::npos ? std::string() : target.substr(colon + 1);
  if (colon == std::string::npos || (kind != "hwnd" && kind != "title" && kind != "process")) {
    error = "a target is hwnd:0x..., title:TEXT or process:NAME, not " + target;
    return {};
  }
  if (kind == "hwnd") {
    long long handle = 0;
    if (!ParseInt(value, handle)) {
      error = "bad window handle " + value;
      return {};
    }
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    // A handle that names no window is not an error. It yields an empty list and leaves error
    // untouched, so WaitForWindows keeps polling.
    if (!IsWindow(window)) return {};
    return {window};
  }
  std::vector<HWND> all;
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&all));
  std::wstring wanted = Lower(Wide(value));
  std::vector<HWND> found;
  for (HWND window : all) {
    std::wstring have;
    // Titles match by case-sensitive substring, so an empty value matches every visible window.
    // Process names instead compare whole and case-insensitively.
    if (kind == "title") {
      have = Wide(WindowTitle(window));
      if (have.find(Wide(value)) != std::wstring::npos) found.push_back(window);
      continue;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (Lower(Wide(ProcessName(pid))) == wanted) found.push_back(window);
  }
  return found;
}

std::vector<HWND> WaitForWindows(const std::string& target, long long timeoutMs, std::string& error) {
  // A negative timeout counts as zero, so FindWindows still runs once.
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0LL));
  while (true) {
    std::vector<HWND> found = FindWindows(target, error);
    // The caller must pass error empty, because any text already in it ends the loop after the
    // first pass.
    if (!found.empty() || !error.empty() || GetTickCount64() >= deadline) return found;
    // The deadline is checked only after each pass, so the wait can run past timeoutMs by up to
    // one sleep and one pass.
    Sleep(20);
  }
}

}  // namespace e2e
