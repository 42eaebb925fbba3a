/*
 * Appends one line per call to the file named by VELMORA_TRACE. It opens and closes the file each
 * time.
 */
#include "runtime/trace.h"

#include <windows.h>

#include <cstring>

#include "win32/handles.h"

namespace velmora::runtime {

void Trace(const char* line) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VELMORA_TRACE", path, MAX_PATH);
  // Zero means the variable is unset. MAX_PATH or more is the size it would need, too long for the
  // buffer, so nothing is traced.
  if (length == 0 || length >= MAX_PATH) return;
  const win32::OwnedHandle file = win32::OwnFile(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  WriteFile(file.get(), "\r\n", 2, &written, nullptr);
}

}  // namespace velmora::runtime
