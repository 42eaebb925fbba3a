// The thirteen entries the application image calls (contract/entries.h).
#include "contract/entries.h"

#include "runtime/host/core_commands.h"
#include "runtime/host/dll_commands.h"
#include "runtime/host/heap.h"
#include "runtime/host/messages.h"
#include "runtime/host/shutdown.h"
#include "runtime/host/runtime_state.h"
#include "runtime/host/support_libraries.h"
#include "runtime/windows/window_library.h"

using namespace velmora::runtime;
using velmora::kServiceCopyTextFields;
using velmora::kServiceRegisterEndRoutine;

namespace {

// The command's number from its slot offset (contract/entries.h, entry 2).
int32_t CommandNumber(int32_t commandOffset) {
  // Slots are four bytes apart, so offset 12 gives command 3; a negative offset or one not a
  // multiple of four is reported as an unknown command.
  if (commandOffset < 0 || commandOffset % 4 != 0) ReportRuntimeError(kErrorUnknownCommand);
  return commandOffset / 4;
}

// A negative size becomes 0, which AllocateZeroed and ResizeBlock turn into a one-byte block.
size_t BlockSize(int32_t size) { return size < 0 ? 0 : static_cast<size_t>(size); }

// On x86_64 value and high word together carry a pointer.
intptr_t PropertyValue(int32_t value, int32_t high) {
  // Both halves go through uint32_t so a negative `value` is not sign-extended into the high word:
  // value 0x89ABCDEF with high 1 gives 0x189ABCDEF.
  if constexpr (sizeof(intptr_t) == 8) {
    return static_cast<intptr_t>(uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(value));
  }
  // With a 32-bit intptr_t the high word is ignored.
  return value;
}

}  // namespace

extern "C" {

void velmora_entry_error(int32_t code) { ReportRuntimeError(code); }

intptr_t velmora_entry_dll_call(int32_t command, int32_t argc, const intptr_t* args) {
  return CallDllCommand(command, argc, args);
}

int64_t velmora_entry_library_command(int32_t library, int32_t commandOffset, const velmora::ArgListHeader* args) {
  return RunLibraryCommand(library, CommandNumber(commandOffset), ArgList(args));
}

int64_t velmora_entry_core_command(int32_t commandOffset, const velmora::ArgListHeader* args) {
  return RunCoreCommand(CommandNumber(commandOffset), ArgList(args));
}

intptr_t velmora_entry_read_property(uint32_t window, uint32_t unit, int32_t property, int32_t) {
  return ReadProperty(window, unit, property);
}

void velmora_entry_write_property(uint32_t window, uint32_t unit, int32_t property, int32_t value, int32_t high) {
  WriteProperty(window, unit, property, PropertyValue(value, high));
}

void* velmora_entry_alloc(int32_t size) { return AllocateZeroed(BlockSize(size)); }

void* velmora_entry_realloc(void* block, int32_t size) { return ResizeBlock(block, BlockSize(size)); }

void velmora_entry_free(void* block) { FreeBlock(block); }

void velmora_entry_end() { EndProgram(0); }

// The argument is ignored; the result is the exit code WM_QUIT carried, or 0 if GetMessageW fails.
int32_t velmora_entry_message_loop(int32_t) { return RunMessageLoop(); }

void velmora_entry_start_window(uint32_t window) { CreateAndShowWindow(window, false); }

intptr_t velmora_entry_service(int32_t service, intptr_t argument) {
  switch (service) {
    case kServiceRegisterEndRoutine: {
      const auto routine = static_cast<uintptr_t>(argument);
      // Only an address inside the image's code is stored as the end routine; anything else is
      // refused with 0.
      if (!InsideCode(routine)) return 0;
      State().endRoutine.store(routine);
      return 1;
    }
    // Any other service number, this one included, answers 0.
    case kServiceCopyTextFields:  // nothing in the application passes fixed text fields
    default: return 0;
  }
}

}  // extern "C"
