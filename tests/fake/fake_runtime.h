// A fake runtime for running the application code natively: the thirteen
// entries, a heap that catches double and stray frees, a recorder of library
// and core calls, properties, and a table of stand-ins for the operating-
// system functions the application calls by number. Tests install the
// stand-ins they need; an uninstalled function returns 0 and is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "contract/commands.h"
#include "contract/dll_commands.h"
#include "contract/entries.h"

namespace velmora::fake {

// Thrown by the fake when the application ends the program or reports an
// error, so a test can observe it.
struct ProgramEnded {
  int32_t errorCode = 0;  // 0: normal end
};

struct LibraryCall {
  int32_t library;
  int32_t command;
  std::vector<Arg> args;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the entries serve; exactly one exists at a time.
  static Runtime& Current();

  // Heap.
  void* Allocate(size_t size);
  void* Resize(void* block, size_t size);
  void Free(void* block);
  size_t LiveBlocks() const;
  const std::vector<void*>& FreedInOrder() const { return freed_; }
  const std::vector<std::string>& Faults() const { return faults_; }

  // Everything the application asked of the runtime, in order, as text
  // ("free 0x...", "library 1.3", "core 12", "dll ShellExecuteA", ...).
  std::vector<std::string> Log() const;
  void Record(std::string line);

  // Operating-system functions by number.
  using DllFunction = std::function<intptr_t(std::span<const intptr_t>)>;
  void SetDll(DllCommand command, DllFunction function);
  // The stand-in installed for `command`; empty when none is.
  DllFunction DllFunctionOf(DllCommand command) const;
  intptr_t CallDll(int32_t command, std::span<const intptr_t> args);
  std::vector<std::vector<intptr_t>> DllCalls(DllCommand command) const;

  // Support-library and core commands.
  using CommandFunction = std::function<int64_t(std::span<const Arg>)>;
  void SetLibrary(int32_t library, int32_t command, CommandFunction function);
  void SetCore(int32_t command, CommandFunction function);
  int64_t CallLibrary(int32_t library, int32_t command, std::span<const Arg> args);
  int64_t CallCore(int32_t command, std::span<const Arg> args);
  std::vector<LibraryCall> LibraryCalls() const;

  // Number properties by (window, unit, number); unknown ones read 0.
  intptr_t ReadProperty(uint32_t window, uint32_t unit, int32_t property);
  void WriteProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value);
  // Text properties (kPropertyText), kept as copies: the application reads a
  // new heap text each time, which it frees; one never written reads as 0.
  void WriteText(uint32_t window, uint32_t unit, int32_t property, std::string text);
  std::optional<std::string> Text(uint32_t window, uint32_t unit, int32_t property) const;
  void* NewTextOf(uint32_t window, uint32_t unit, int32_t property);
  // Runs on the writing thread before a text property is stored (to act
  // between a writer's reading of what to write and its write).
  std::function<void(uint32_t window, uint32_t unit)> beforeTextWrite;

  // Events that read as set while a unit's on/off property reads anything
  // but 1 (core command kCoreSwitchOffEvent), for the test systems' waits:
  // one handle per unit, never closed.
  intptr_t SwitchOffEvent(uint32_t window, uint32_t unit);
  // nullopt when `handle` is not such an event; else whether it is set.
  std::optional<bool> SwitchOffEventSet(intptr_t handle);

  // Services.
  void SetEndRoutine(void (*routine)()) { endRoutine_ = routine; }
  void (*EndRoutine() const)() { return endRoutine_; }
  std::vector<uint32_t> CreatedWindows() const { return createdWindows_; }
  void CreateWindow(uint32_t window) { createdWindows_.push_back(window); }

 private:
  mutable std::recursive_mutex mutex_;
  std::map<void*, size_t> live_;
  std::vector<void*> freed_;
  std::vector<std::string> faults_;
  std::vector<std::string> log_;
  std::map<int32_t, DllFunction> dll_;
  std::vector<std::pair<int32_t, std::vector<intptr_t>>> dllCalls_;
  std::map<std::pair<int32_t, int32_t>, CommandFunction> library_;
  std::map<int32_t, CommandFunction> core_;
  std::vector<LibraryCall> libraryCalls_;
  std::map<std::tuple<uint32_t, uint32_t, int32_t>, intptr_t> properties_;
  std::map<std::tuple<uint32_t, uint32_t, int32_t>, std::string> texts_;
  std::vector<std::pair<uint32_t, uint32_t>> switchEvents_;  // [handle - kFirstSwitchEvent]
  void (*endRoutine_)() = nullptr;
  std::vector<uint32_t> createdWindows_;
};

// Reading arguments of a recorded call.
const void* PointerOf(const Arg& arg);
std::string TextOf(const Arg& arg);

}  // namespace velmora::fake
