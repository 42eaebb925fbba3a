#pragma once

// The operating-system functions the application calls by number, in the
// order of the image's DLL-command tables. An empty library name lets the
// runtime bind the function from the system DLL that exports it.
//
// The image format fixes these 33 commands and their numbers, so the table
// keeps five the application never calls: TerminateThread (workers are
// stopped cooperatively), ClientToScreen (pixels are probed at screen
// coordinates), OpenFileMappingA, MapViewOfFile and RtlMoveMemory.
//
// VELMORA_DLL_COMMAND(number, function, library)
#define VELMORA_DLL_COMMANDS(X)                 \
  X(0, CreateToolhelp32Snapshot, "")            \
  X(1, Process32First, "")                      \
  X(2, Process32Next, "")                       \
  X(3, CloseHandle, "")                         \
  X(4, Module32First, "")                       \
  X(5, EnumWindows, "")                         \
  X(6, IsWindowVisible, "")                     \
  X(7, GetWindowTextA, "")                      \
  X(8, GetClassNameA, "")                       \
  X(9, GetWindowThreadProcessId, "")            \
  X(10, SetWindowPos, "")                       \
  X(11, MapVirtualKeyA, "")                     \
  X(12, SendInput, "")                          \
  X(13, CreateWaitableTimerA, "")               \
  X(14, SetWaitableTimer, "")                   \
  X(15, MsgWaitForMultipleObjects, "")          \
  X(16, GetWindowRect, "user32")                \
  X(17, SetTimer, "")                           \
  X(18, GetAsyncKeyState, "")                   \
  X(19, CreateThread, "")                       \
  X(20, GetCurrentThreadId, "")                 \
  X(21, AttachThreadInput, "")                  \
  X(22, SetActiveWindow, "")                    \
  X(23, SetForegroundWindow, "")                \
  X(24, TerminateThread, "")                    \
  X(25, GetDC, "")                              \
  X(26, ClientToScreen, "")                     \
  X(27, GetPixel, "")                           \
  X(28, ReleaseDC, "")                          \
  X(29, OpenFileMappingA, "")                   \
  X(30, MapViewOfFile, "")                      \
  X(31, RtlMoveMemory, "")                      \
  X(32, ShellExecuteA, "")

namespace velmora {

enum DllCommand : int {
#define VELMORA_DLL_ENUM(number, function, library) kDll##function = number,
  VELMORA_DLL_COMMANDS(VELMORA_DLL_ENUM)
#undef VELMORA_DLL_ENUM
  kDllCommandCount
};

}  // namespace velmora
