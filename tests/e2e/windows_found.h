// Finding top-level windows for the helper programs, and the texts they print.
//
// A target is "hwnd:0x1234", "title:TEXT" (part of the title), or
// "process:NAME" (the executable's file name, any case). Only visible
// top-level windows are found.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include <string>
#include <vector>

namespace e2e {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);
// A text in double quotes, with quotes, backslashes and line breaks escaped.
std::string Quote(const std::string& text);
std::string Hex(uintptr_t value);

std::string WindowTitle(HWND window);
// A control's text as the control itself reports it (WM_GETTEXT, so edit
// boxes of other processes give their contents, not their caption).
std::string ControlText(HWND window);
std::string WindowClass(HWND window);
std::string ProcessName(DWORD pid);  // the executable's file name; empty when unknown
std::string RectText(const RECT& rect);

// The visible top-level windows matching `target`; an error text when the
// target itself is malformed.
std::vector<HWND> FindWindows(const std::string& target, std::string& error);
// Polls FindWindows until it finds something or `timeoutMs` passes.
std::vector<HWND> WaitForWindows(const std::string& target, long long timeoutMs, std::string& error);

}  // namespace e2e
