/*
 * Resolves the image's DLL commands once, in list order, and keeps them in the runtime state, so a
 * command number is an index into that list. CallDllCommand checks the number and argument count,
 * then calls the bound function with pointer-sized arguments. On x86_64 it casts to a function of
 * exactly that arity; on i686 it goes through CallBalanced.
 */
#include "runtime/host/dll_commands.h"

#include <windows.h>

#include <string>

#include "runtime/host/shutdown.h"
#include "runtime/host/runtime_state.h"

#include "runtime/host/call_i686.h"

namespace velmora::runtime {
namespace {

// Searched in this order for a command without a library name.
constexpr const char* kSystemLibraries[] = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                            "advapi32.dll", "shell32.dll", "ntdll.dll"};
// Upper bound on argc; it matches the widest case of the x86_64 switch in CallDllCommand.
constexpr int32_t kMaxArguments = 12;

// Returns the first export named `function` found in kSystemLibraries, in list order, or null when
// none has it.
FARPROC FindInSystemLibraries(const std::string& function) {
  for (const char* library : kSystemLibraries) {
    // System DLLs stay loaded for the life of the process.
    if (HMODULE module = LoadLibraryA(library)) {
      if (FARPROC found = GetProcAddress(module, function.c_str())) return found;
    }
  }
  return nullptr;
}

FARPROC FindInLibrary(std::string library, const std::string& function) {
  // A name without any dot gets the default extension: "user32" becomes "user32.dll", while
  // "tool.bin" is kept as is.
  if (library.find('.') == std::string::npos) library += ".dll";
  HMODULE module = LoadLibraryA(library.c_str());
  return module == nullptr ? nullptr : GetProcAddress(module, function.c_str());
}

}  // namespace

// Rebuilds the list from scratch, so the command at index i of `commands` is bound at index i.
// Binding stops at the first function not found and returns false, leaving only the commands
// before it bound.
bool BindDllCommands(const std::vector<app_image::DllCommand>& commands) {
  std::vector<FARPROC>& bound = State().dllFunctions;
  bound.clear();
  for (const app_image::DllCommand& command : commands) {
    FARPROC function = command.library.empty() ? FindInSystemLibraries(command.function)
                                               : FindInLibrary(command.library, command.function);
    if (function == nullptr) return false;
    bound.push_back(function);
  }
  return true;
}

intptr_t CallDllCommand(int32_t command, int32_t argc, const intptr_t* args) {
  const std::vector<FARPROC>& bound = State().dllFunctions;
  // A number outside the bound list and a bad count are reported as run-time errors; a null `args`
  // is accepted only when argc is 0.
  if (command < 0 || static_cast<size_t>(command) >= bound.size()) ReportRuntimeError(kErrorUnknownCommand);
  if (argc < 0 || argc > kMaxArguments || (argc > 0 && args == nullptr)) ReportRuntimeError(kErrorBadArgument);
  const FARPROC function = bound[static_cast<size_t>(command)];
#if defined(_WIN64)
  using A = intptr_t;
  const auto f = reinterpret_cast<uintptr_t>(function);
  const A* a = args;
  // Each argument goes as intptr_t in a call whose arity equals argc: argc 3 calls f(a[0], a[1],
  // a[2]).
  switch (argc) {
    case 0: return reinterpret_cast<A (*)()>(f)();
    case 1: return reinterpret_cast<A (*)(A)>(f)(a[0]);
    case 2: return reinterpret_cast<A (*)(A, A)>(f)(a[0], a[1]);
    case 3: return reinterpret_cast<A (*)(A, A, A)>(f)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<A (*)(A, A, A, A)>(f)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<A (*)(A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<A (*)(A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<A (*)(A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return reinterpret_cast<A (*)(A, A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case 9:
      return reinterpret_cast<A (*)(A, A, A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case 10:
      return reinterpret_cast<A (*)(A, A, A, A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                                                      a[8], a[9]);
    case 11:
      return reinterpret_cast<A (*)(A, A, A, A, A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                                                         a[7], a[8], a[9], a[10]);
    // argc is 12 here, the only count left after the range check above.
    default:
      return reinterpret_cast<A (*)(A, A, A, A, A, A, A, A, A, A, A, A)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                                                            a[7], a[8], a[9], a[10], a[11]);
  }
#else
  // CallBalanced makes the call and is given ReportRuntimeError to report a callee that leaves the
  // stack unbalanced.
  return CallBalanced(reinterpret_cast<const void*>(function), argc, args, ReportRuntimeError);
#endif
}

}  // namespace velmora::runtime
