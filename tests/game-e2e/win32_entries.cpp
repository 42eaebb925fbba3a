// A stand-in for the runtime's entries, for running the game and input code
// as an ordinary Windows program: operating-system functions are looked up
// by name in the system DLLs and called directly; the heap is the process
// heap; properties live in a small table the test sets.
#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "contract/commands.h"
#include "contract/dll_commands.h"
#include "contract/entries.h"
#include "runtime/desktop/foreground.h"
#include "tests/game-e2e/win32_entries.h"

namespace {

// Guards `properties`. `SetTestProperty` and the read entry both take it, so the test can set
// values while game code on another thread reads them.
std::mutex propertiesMutex;
// Keyed by (window, unit, property). A key that was never set reads as 0 in
// `velmora_entry_read_property`, and a later set of the same key overwrites the earlier value.
std::map<std::tuple<uint32_t, uint32_t, int32_t>, intptr_t> properties;

// Tries kernel32, user32, gdi32 and shell32 in that order and returns the first export of that
// name. A name exported by two of them therefore resolves to the earlier library, and a name none
// exports gives nullptr.
FARPROC Find(const char* function) {
  for (const char* library : {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll"}) {
    if (HMODULE module = LoadLibraryA(library)) {
      if (FARPROC found = GetProcAddress(module, function)) return found;
    }
  }
  return nullptr;
}

// Maps a command number to the address of its operating-system function. `call_once` resolves the
// whole table on first use, so concurrent first calls still look each name up exactly once.
FARPROC Function(int32_t command) {
  static FARPROC functions[velmora::kDllCommandCount] = {};
  static std::once_flag bound;
  std::call_once(bound, [] {
    // Each name's index is its position in `VELMORA_DLL_COMMANDS`; the `number` argument is
    // dropped. Command i therefore calls the i-th listed function.
    const char* const names[] = {
#define VELMORA_DLL_NAME(number, function, library) #function,
        VELMORA_DLL_COMMANDS(VELMORA_DLL_NAME)
#undef VELMORA_DLL_NAME
    };
    for (int i = 0; i < velmora::kDllCommandCount; ++i) functions[i] = Find(names[i]);
  });
  // A negative or too large command gives nullptr, the same result as a name no library exports.
  return command >= 0 && command < velmora::kDllCommandCount ? functions[command] : nullptr;
}

// Drains every queued message of this thread without blocking, and returns as soon as the queue is
// empty.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The runtime's pause: waits `ms`, dispatching messages as they come.
void Pause(int32_t ms) {
  // A negative `ms` counts as 0. With `ms` of 0, `end` equals the first reading, so the loop body
  // never runs and no message is pumped.
  const ULONGLONG end = GetTickCount64() + (ms > 0 ? ms : 0);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    // Sleeps at most the time left but wakes on any queued input. The loop then re-reads the
    // clock, so an early wake only shortens one wait, not the pause.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    PumpMessages();
  }
}

}  // namespace

// The test's way to put values where `velmora_entry_read_property` finds them. A later call with
// the same key replaces the value.
void SetTestProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value) {
  std::lock_guard lock(propertiesMutex);
  properties[{window, unit, property}] = value;
}

extern "C" {

// The process exit code carries the error: code 3 ends the process with 103.
void velmora_entry_error(int32_t code) { ExitProcess(100 + static_cast<UINT>(code)); }

// Calls command `command` with `argc` arguments, each passed as a pointer-sized integer under the
// WINAPI convention. `a` must hold at least `argc` values, and the result is whatever the function
// returns, widened or truncated to `intptr_t`.
intptr_t velmora_entry_dll_call(int32_t command, int32_t argc, const intptr_t* a) {
  const FARPROC function = Function(command);
  // A command with no resolved function ends the process with 106 rather than calling through
  // nullptr.
  if (!function) ExitProcess(106);
  using A = intptr_t;
  // The address goes through an integer so it can be cast to each arity's function type below.
  const auto f = reinterpret_cast<uintptr_t>(function);
  switch (argc) {
    case 0: return reinterpret_cast<A(WINAPI*)()>(f)();
    case 1: return reinterpret_cast<A(WINAPI*)(A)>(f)(a[0]);
    case 2: return reinterpret_cast<A(WINAPI*)(A, A)>(f)(a[0], a[1]);
    case 3: return reinterpret_cast<A(WINAPI*)(A, A, A)>(f)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<A(WINAPI*)(A, A, A, A)>(f)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<A(WINAPI*)(A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<A(WINAPI*)(A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<A(WINAPI*)(A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    // More than seven arguments, or a negative `argc`, ends the process with 107.
    default: ExitProcess(107);
  }
}

// Library commands are not simulated: every one returns 0 and ignores its arguments.
int64_t velmora_entry_library_command(int32_t, int32_t, const velmora::ArgListHeader*) { return 0; }

int64_t velmora_entry_core_command(int32_t commandOffset, const velmora::ArgListHeader* args) {
  // The argument records sit directly after the header, so `arg[0]` is the first argument. It is
  // read only after checking that `args` is non-null and its count is positive.
  const auto* arg = reinterpret_cast<const velmora::Arg*>(args + 1);
  // `commandOffset` counts 4 bytes per command, so an offset of 8 selects command 2.
  switch (commandOffset / 4) {
    // The 32-bit tick count is reinterpreted as signed, so readings of 2^31 ms and above come back
    // negative.
    case velmora::kCoreTickCount: return static_cast<int32_t>(GetTickCount());
    case velmora::kCorePumpMessages: PumpMessages(); return 0;
    // A missing header or an empty argument list pauses for 0 ms.
    case velmora::kCorePause: Pause(args && args->count > 0 ? static_cast<int32_t>(arg[0].value) : 0); return 0;
    case velmora::kCoreForegroundWindow: return velmora::runtime::ForegroundWindow();
    // Every other core command does nothing and returns 0.
    default: return 0;
  }
}

// The last argument is ignored, and a key never set reads as 0.
intptr_t velmora_entry_read_property(uint32_t window, uint32_t unit, int32_t property, int32_t) {
  std::lock_guard lock(propertiesMutex);
  const auto found = properties.find({window, unit, property});
  return found == properties.end() ? 0 : found->second;
}

// The 32-bit value is widened to `intptr_t`, and the last argument is ignored.
void velmora_entry_write_property(uint32_t window, uint32_t unit, int32_t property, int32_t value, int32_t) {
  SetTestProperty(window, unit, property, value);
}

// Blocks are zero-filled. A size of 0 or less allocates one byte, so an empty request still gets a
// distinct block when the heap has room.
void* velmora_entry_alloc(int32_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size > 0 ? size : 1); }

void* velmora_entry_realloc(void* block, int32_t size) {
  // With `HEAP_ZERO_MEMORY` the bytes added by growing a block read as zero. As in the alloc
  // entry, a size of 0 or less becomes one byte.
  return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, size > 0 ? size : 1);
}

void velmora_entry_free(void* block) { HeapFree(GetProcessHeap(), 0, block); }

// Ends the whole process with exit code 0.
void velmora_entry_end() { ExitProcess(0); }

// No loop is run; the call returns 0 at once.
int32_t velmora_entry_message_loop(int32_t) { return 0; }

// No window is started.
void velmora_entry_start_window(uint32_t) {}

// Every service request returns 0.
intptr_t velmora_entry_service(int32_t, intptr_t) { return 0; }

}  // extern "C"
