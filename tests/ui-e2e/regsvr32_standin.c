/* A regsvr32.exe planted beside Velmora.exe, where a search for the bare
   name would find it first. The helper must never run it: if it is run, it
   appends its command line to regsvr32.log beside itself and registers
   nothing. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance, (void)previous, (void)commandLine, (void)show;
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  while (length > 0 && path[length - 1] != L'\\') --length;
  if (length == 0 || length + sizeof "regsvr32.log" > MAX_PATH) return 1;
  lstrcpyW(path + length, L"regsvr32.log");
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  /* The whole command line in UTF-8, program name included. */
  const wchar_t* line = GetCommandLineW();
  char utf8[4096];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, NULL, NULL);
  DWORD written = 0;
  if (bytes > 1) WriteFile(file, utf8, (DWORD)(bytes - 1), &written, NULL);
  WriteFile(file, "\r\n", 2, &written, NULL);
  CloseHandle(file);
  return 0;
}
