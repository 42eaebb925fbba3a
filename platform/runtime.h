// Typed calls into the runtime. Nothing else in the application touches the
// raw entries but the heap routines of platform/freestanding/support.cpp
// (operator new and delete): these wrappers build the argument lists and
// pass results through as they come. A text or block the runtime hands back is a new heap
// block that the caller frees with Free (ReadTextProperty, the automation
// object's search results, core commands that return texts).
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "contract/commands.h"
#include "contract/dll_commands.h"
#include "contract/entries.h"

namespace velmora::rt {

using Routine = void (*)();
using ThreadRoutine = uint32_t(VELMORA_CALLBACK*)(void*);

// One argument-list entry.
inline Arg IntArg(int32_t value) { return {static_cast<uint32_t>(value), 0, kArgInt}; }
inline Arg TruthArg(bool value) { return {value ? 1u : 0u, 0, kArgTruth}; }
inline Arg DoubleArg(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), kArgDouble};
}
inline Arg PointerArg(const void* pointer, uint32_t type) {
  const uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
  return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), type};
}
inline Arg TextArg(const char* text) { return PointerArg(text ? text : "", kArgText); }
inline Arg BlockArg(const void* block) { return PointerArg(block, kArgBlock); }
inline Arg RoutineArg(ThreadRoutine routine) { return PointerArg(reinterpret_cast<const void*>(routine), kArgRoutine); }
inline Arg HolderArg(const void* holder) { return PointerArg(holder, kArgAutomation); }
inline Arg WindowArg(uint32_t window, uint32_t unit) { return {window, unit, kArgWindow}; }

// An argument list on the stack: the count, then the entries.
template <int N>
struct ArgList {
  ArgListHeader header;
  Arg args[N];
};

template <class... A>
ArgList<sizeof...(A)> MakeArgs(A... args) {
  return ArgList<sizeof...(A)>{{static_cast<uint32_t>(sizeof...(A))}, {args...}};
}

inline int64_t Core(CoreCommand command) {
  const ArgListHeader none{0};
  return velmora_entry_core_command(command * 4, &none);
}
template <class... A>
int64_t Core(CoreCommand command, A... args) {
  const auto list = MakeArgs(args...);
  return velmora_entry_core_command(command * 4, &list.header);
}
template <class... A>
int64_t Library(SupportLibraryNumber library, int32_t command, A... args) {
  const auto list = MakeArgs(args...);
  return velmora_entry_library_command(library, command * 4, &list.header);
}
// The text a core or support-library command returns: a new heap text the
// caller frees with Free, or null.
inline char* TextResult(int64_t result) { return reinterpret_cast<char*>(static_cast<intptr_t>(result)); }

// Operating-system functions by DLL-command number; each argument travels as
// one pointer-sized word.
template <class T>
intptr_t Word(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<intptr_t>(value);
  } else {
    return static_cast<intptr_t>(value);
  }
}
template <class... A>
intptr_t Dll(DllCommand command, A... args) {
  const intptr_t values[sizeof...(A) + 1] = {Word(args)..., 0};
  return velmora_entry_dll_call(command, static_cast<int32_t>(sizeof...(A)), values);
}

// Heap blocks.
inline void* Alloc(int32_t size) { return velmora_entry_alloc(size); }
inline void* Resize(void* block, int32_t size) { return velmora_entry_realloc(block, size); }
inline void Free(void* block) {
  if (block) velmora_entry_free(block);
}

// Properties.
inline int32_t ReadProperty(uint32_t window, uint32_t unit, int32_t property) {
  return static_cast<int32_t>(velmora_entry_read_property(window, unit, property, -1));
}
// A text property: a new heap text the caller frees with Free.
inline char* ReadTextProperty(uint32_t window, uint32_t unit, int32_t property) {
  return reinterpret_cast<char*>(velmora_entry_read_property(window, unit, property, -1));
}
inline void WriteProperty(uint32_t window, uint32_t unit, int32_t property, int32_t value) {
  velmora_entry_write_property(window, unit, property, value, 0);
}
// A text property: the runtime keeps its own copy of `text`.
inline void WriteTextProperty(uint32_t window, uint32_t unit, int32_t property, const char* text) {
  const uint64_t bits = reinterpret_cast<uintptr_t>(text ? text : "");
  velmora_entry_write_property(window, unit, property, static_cast<int32_t>(bits), static_cast<int32_t>(bits >> 32));
}

// The program's life.
inline void RegisterEndRoutine(Routine routine) {
  velmora_entry_service(kServiceRegisterEndRoutine, reinterpret_cast<intptr_t>(routine));
}
inline void ShowStartWindow(uint32_t window) { velmora_entry_start_window(window); }
inline void RunMessageLoop() { velmora_entry_message_loop(0); }
// Ends the program with exit code 0, after the registered end routine.
[[noreturn]] inline void EndProgram() { velmora_entry_end(); }

}  // namespace velmora::rt
