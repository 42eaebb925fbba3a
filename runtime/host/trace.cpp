/*
 * Appends diagnostic lines to the file named by VELMORA_TRACE. Each call reads the variable again
 * and opens, writes and closes the file, so no state is kept between calls. TraceTimed and
 * TraceWide only build a narrow line and hand it to Trace.
 */
#include "runtime/host/trace.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "win32/handles.h"

namespace velmora::runtime {

void Trace(const char* line) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VELMORA_TRACE", path, MAX_PATH);
  // A result of MAX_PATH or more means the buffer was too small (the call then returns the size it
  // needs), so the line is dropped.
  if (length == 0 || length >= MAX_PATH) return;
  const win32::OwnedHandle file = win32::OwnFile(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  WriteFile(file.get(), "\r\n", 2, &written, nullptr);
}

void TraceTimed(const char* what) {
  LARGE_INTEGER now{}, frequency{};
  // Frequencies below 1000 are skipped, because frequency/1000 would then be 0 and the division
  // would fail.
  if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart < 1000) return;
  // With a frequency of 10,000,000 the divisor is 10,000, so a counter value of 50,000,000 gives
  // 5000 ms.
  const long long ms = now.QuadPart / (frequency.QuadPart / 1000);
  Trace((std::string(what) + " at " + std::to_string(ms) + " ms").c_str());
}

void TraceWide(std::wstring_view line) {
  // The cap keeps size*4 inside an int.
  if (line.size() > INT_MAX / 4) return;
  const int length = static_cast<int>(line.size());
  // Four bytes per UTF-16 unit is more than UTF-8 ever needs, so the conversion cannot run out of
  // room.
  std::string utf8(static_cast<size_t>(length) * 4 + 1, '\0');
  const int written = WideCharToMultiByte(CP_UTF8, 0, line.data(), length, utf8.data(),
                                          static_cast<int>(utf8.size()), nullptr, nullptr);
  // If the conversion fails, an empty line is still traced.
  utf8.resize(written > 0 ? static_cast<size_t>(written) : 0);
  Trace(utf8.c_str());
}

}  // namespace velmora::runtime
