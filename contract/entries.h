// The thirteen runtime entries the application image calls.
//
// In the image each entry is a thunk at the end of the code segment that jumps
// through a slot of the runtime's entry table; the image builder resolves the
// symbols below to those thunks. The runtime implements the same prototypes.
// In native unit tests a fake runtime defines them.
#pragma once

#include <cstdint>

// Calling convention of routines the system calls back (thread procedures,
// timer and enumeration callbacks): stdcall on 32-bit Windows, and on every
// 32-bit x86 build, so a 32-bit test host calls the image's routines alike.
#if defined(__i386__)
#define VELMORA_CALLBACK __attribute__((stdcall))
#else
#define VELMORA_CALLBACK
#endif

namespace velmora {

// Type codes of an argument-list entry.
enum ArgType : uint32_t {
  kArgTruth = 0x80000002,
  kArgText = 0x80000004,
  kArgBlock = 0x80000005,
  kArgRoutine = 0x80000006,
  kArgInt = 0x80000301,
  kArgDouble = 0x80000601,
  kArgWindow = 0x00010001,      // value: window identifier; high: its own unit identifier
  kArgAutomation = 0x00020001,  // value/high: the holder's address
};

// One entry of an argument list. On x86_64 value and high together carry a
// 64-bit pointer; a double is carried in value (low) and high (high word).
struct Arg {
  uint32_t value;
  uint32_t high;
  uint32_t type;
};

// An argument list: a 32-bit count, then `count` entries.
struct ArgListHeader {
  uint32_t count;
};

// The entries in slot order: X(slot, name) for the routine velmora_entry_<name>.
// The builder resolves these symbols to the thunks of their slots; the runtime
// fills its table in the same order.
#define VELMORA_ENTRIES(X)                                                                         \
  X(0, error) X(1, dll_call) X(2, library_command) X(3, core_command) X(4, read_property)         \
  X(5, write_property) X(6, alloc) X(7, realloc) X(8, free) X(9, end) X(10, message_loop)          \
  X(11, start_window) X(12, service)

#define VELMORA_COUNT_ENTRY(slot, name) +1
inline constexpr int kEntryCount = 0 VELMORA_ENTRIES(VELMORA_COUNT_ENTRY);
#undef VELMORA_COUNT_ENTRY

// Services of entry 12.
enum Service : int32_t {
  // Copies fixed-size text fields of a structure back into texts after a
  // system call. Entry 12's contract numbers it, so the runtime answers it
  // (with 0); nothing in the application passes such fields.
  kServiceCopyTextFields = 2,
  kServiceRegisterEndRoutine = 3,  // argument: the end-of-program routine
};

}  // namespace velmora

extern "C" {
// 0: reports run-time error `code` and ends the program.
[[noreturn]] void velmora_entry_error(int32_t code);
// 1: calls DLL command `command` with `argc` pointer-sized integer arguments
// (in the function's own order) and returns its result; error 6 when the
// callee did not leave the stack balanced.
intptr_t velmora_entry_dll_call(int32_t command, int32_t argc, const intptr_t* args);
// 2: runs a command of support library `library`. The image's contract
// passes every command as its offset in a table of 4-byte slots, the
// command's number × 4; the runtime refuses an offset that is not a multiple
// of 4 (error 2).
int64_t velmora_entry_library_command(int32_t library, int32_t commandOffset, const velmora::ArgListHeader* args);
// 3: runs a core command, given as its slot offset like entry 2's.
int64_t velmora_entry_core_command(int32_t commandOffset, const velmora::ArgListHeader* args);
// 4: reads a property of (window, unit); unknown window or unit: 0. A text
// property comes back as a new heap block the caller frees with entry 8.
// `reserved`: a fourth word the image's contract has every read pass
// (the application passes -1); the runtime does not read it.
intptr_t velmora_entry_read_property(uint32_t window, uint32_t unit, int32_t property, int32_t reserved);
// 5: writes a property of (window, unit).
void velmora_entry_write_property(uint32_t window, uint32_t unit, int32_t property, int32_t value, int32_t high);
// 6, 7, 8: heap blocks.
void* velmora_entry_alloc(int32_t size);
void* velmora_entry_realloc(void* block, int32_t size);
void velmora_entry_free(void* block);
// 9: ends the program with exit code 0.
[[noreturn]] void velmora_entry_end();
// 10: runs the message loop; returns when it ends. `reserved`: a word the
// image's contract passes (the application passes 0); the runtime does not
// read it.
int32_t velmora_entry_message_loop(int32_t reserved);
// 11: creates and shows the start window.
void velmora_entry_start_window(uint32_t window);
// 12: services: 2 copy fixed text fields back, 3 register the end-of-program routine.
intptr_t velmora_entry_service(int32_t service, intptr_t argument);
}
