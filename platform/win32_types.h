// The few Win32 structures and constants the application hands to the
// operating-system functions it calls by number (dll_commands.h). Declared
// here because application code never includes <windows.h>; each layout is
// checked against the system's for 32-bit and 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::win32_types {

inline constexpr int kMaxPath = 260;
inline constexpr int kMaxModuleName = 256;
// Of a tool-help name field only this many bytes count.
inline constexpr int kNameLimit = 256;

inline constexpr intptr_t kInvalidHandle = -1;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// CreateToolhelp32Snapshot.
inline constexpr uint32_t kSnapProcess = 0x2;
inline constexpr uint32_t kSnapModule = 0x8;

// PROCESSENTRY32 (ANSI).
struct ProcessEntry32 {
  uint32_t dwSize;
  uint32_t cntUsage;
  uint32_t th32ProcessID;
  uintptr_t th32DefaultHeapID;
  uint32_t th32ModuleID;
  uint32_t cntThreads;
  uint32_t th32ParentProcessID;
  int32_t pcPriClassBase;
  uint32_t dwFlags;
  char szExeFile[kMaxPath];
};

// MODULEENTRY32 (ANSI).
struct ModuleEntry32 {
  uint32_t dwSize;
  uint32_t th32ModuleID;
  uint32_t th32ProcessID;
  uint32_t GlblcntUsage;
  uint32_t ProccntUsage;
  uint8_t* modBaseAddr;
  uint32_t modBaseSize;
  void* hModule;
  char szModule[kMaxModuleName];
  char szExePath[kMaxPath];
};

// INPUT with its MOUSEINPUT and KEYBDINPUT members; the mouse member is the
// largest and fixes the size of the union.
struct MouseInput {
  int32_t dx;
  int32_t dy;
  uint32_t mouseData;
  uint32_t dwFlags;
  uint32_t time;
  uintptr_t dwExtraInfo;
};

struct KeyboardInput {
  uint16_t wVk;
  uint16_t wScan;
  uint32_t dwFlags;
  uint32_t time;
  uintptr_t dwExtraInfo;
};

struct Input {
  uint32_t type;
  union {
    MouseInput mi;
    KeyboardInput ki;
  };
};

inline constexpr uint32_t kInputKeyboard = 1;
inline constexpr uint32_t kKeyEventExtendedKey = 0x1;
inline constexpr uint32_t kKeyEventKeyUp = 0x2;

// MapVirtualKeyA map types.
inline constexpr uint32_t kMapVkToVsc = 0;
inline constexpr uint32_t kMapVkToChar = 2;

// SetWindowPos.
inline constexpr intptr_t kHwndTopmost = -1;
inline constexpr intptr_t kHwndNotopmost = -2;
inline constexpr uint32_t kSwpNoSize = 0x1;
inline constexpr uint32_t kSwpNoMove = 0x2;
inline constexpr uint32_t kSwpNoZOrder = 0x4;
inline constexpr uint32_t kSwpNoActivate = 0x10;
// The change is posted to the window's thread instead of waiting for it.
inline constexpr uint32_t kSwpAsyncWindowPos = 0x4000;

// MsgWaitForMultipleObjects wake mask: QS_KEY | QS_MOUSEMOVE |
// QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE |
// QS_HOTKEY.
inline constexpr uint32_t kWakeMaskAllInput = 0xFF;

// RECT and POINT.
struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct Point {
  int32_t x;
  int32_t y;
};

static_assert(sizeof(Rect) == 16 && sizeof(Point) == 8);
static_assert(offsetof(ProcessEntry32, th32ProcessID) == 8);
static_assert(offsetof(KeyboardInput, dwFlags) == 4 && offsetof(KeyboardInput, time) == 8);

#if UINTPTR_MAX > 0xFFFFFFFFu  // 64-bit Windows (and the native tests)
static_assert(sizeof(ProcessEntry32) == 304);
static_assert(offsetof(ProcessEntry32, th32ParentProcessID) == 32);
static_assert(offsetof(ProcessEntry32, szExeFile) == 44);
static_assert(sizeof(ModuleEntry32) == 568);
static_assert(offsetof(ModuleEntry32, szModule) == 48);
static_assert(offsetof(ModuleEntry32, szExePath) == 304);
static_assert(sizeof(KeyboardInput) == 24);
static_assert(sizeof(Input) == 40);
static_assert(offsetof(Input, ki) == 8);
#else  // 32-bit Windows
static_assert(sizeof(ProcessEntry32) == 296);
static_assert(offsetof(ProcessEntry32, th32ParentProcessID) == 24);
static_assert(offsetof(ProcessEntry32, szExeFile) == 36);
static_assert(sizeof(ModuleEntry32) == 548);
static_assert(offsetof(ModuleEntry32, szModule) == 32);
static_assert(offsetof(ModuleEntry32, szExePath) == 288);
static_assert(sizeof(KeyboardInput) == 16);
static_assert(sizeof(Input) == 28);
static_assert(offsetof(Input, ki) == 4);
#endif

}  // namespace velmora::win32_types
