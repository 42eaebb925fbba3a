/*
 * Maps the i686 image once per process at kImageBlockAddress, after checking the runtime's plan
 * against the layout recorded at link time, then copies its segments and patches fixups against
 * the host's entry table. The entries forward the image's calls to the velmora_entry_* functions,
 * except 0 and 9, which end the program. RunRoutine calls an image routine through CallCounted
 * after a setjmp, and EndProgram longjmps back to it, so an ending program yields an outcome
 * rather than a process exit. A routine's address is the block base plus the code segment's offset
 * plus its offset in the symbol map.
 */
#include "tests/i686/image_host.h"

#include <sys/mman.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "contract/entries.h"
#include "runtime/host/call_i686.h"
#include "tests/i686/image_block.h"
#include "tools/builder/symbol_map.h"

// The block's layout when the host was linked (velmora-i686-symbols).
extern "C" char velmora_linked_block_size[], velmora_linked_const_offset[], velmora_linked_code_offset[],
    velmora_linked_var_offset[];

namespace velmora::i686 {
namespace {

uint32_t Address32(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }
// A --defsym value is the symbol's address, so the address itself is the number the link recorded.
uint64_t Linked(const char* symbol) { return reinterpret_cast<uintptr_t>(symbol); }

// A routine run by RunRoutine on this thread: where entries 0 and 9 return to.
thread_local std::jmp_buf* runningRoutine = nullptr;
// Set by EndProgram just before the longjmp, and read by RunRoutine when setjmp returns a second
// time.
thread_local int32_t endCode = 0;

[[noreturn]] void EndProgram(int32_t code) {
  // With no RunRoutine frame on this thread there is nowhere to return to, so the process exits
  // with status 70.
  if (runningRoutine == nullptr) {
    std::fprintf(stderr, "i686 host: the image ended the program (error %d) outside a routine run by the host\n",
                 code);
    std::_Exit(70);
  }
  endCode = code;
  // Jumps back over the image's frames, which have no unwind information, so an exception could
  // not pass through them.
  std::longjmp(*runningRoutine, 1);
}

// The entries as the image calls them: cdecl, the stack aligned to 4 bytes,
// so each realigns before it runs host code compiled for 16.
#define VELMORA_FROM_IMAGE __attribute__((force_align_arg_pointer))
VELMORA_FROM_IMAGE void Entry0(int32_t code) { EndProgram(code); }
VELMORA_FROM_IMAGE intptr_t Entry1(int32_t command, int32_t argc, const intptr_t* args) {
  return velmora_entry_dll_call(command, argc, args);
}
VELMORA_FROM_IMAGE int64_t Entry2(int32_t library, int32_t command, const ArgListHeader* args) {
  return velmora_entry_library_command(library, command, args);
}
VELMORA_FROM_IMAGE int64_t Entry3(int32_t command, const ArgListHeader* args) { return velmora_entry_core_command(command, args); }
VELMORA_FROM_IMAGE intptr_t Entry4(uint32_t window, uint32_t unit, int32_t property, int32_t reserved) {
  return velmora_entry_read_property(window, unit, property, reserved);
}
VELMORA_FROM_IMAGE void Entry5(uint32_t window, uint32_t unit, int32_t property, int32_t value, int32_t high) {
  velmora_entry_write_property(window, unit, property, value, high);
}
VELMORA_FROM_IMAGE void* Entry6(int32_t size) { return velmora_entry_alloc(size); }
VELMORA_FROM_IMAGE void* Entry7(void* block, int32_t size) { return velmora_entry_realloc(block, size); }
VELMORA_FROM_IMAGE void Entry8(void* block) { velmora_entry_free(block); }
VELMORA_FROM_IMAGE void Entry9() { EndProgram(0); }
VELMORA_FROM_IMAGE int32_t Entry10(int32_t reserved) { return velmora_entry_message_loop(reserved); }
VELMORA_FROM_IMAGE void Entry11(uint32_t window) { velmora_entry_start_window(window); }
VELMORA_FROM_IMAGE intptr_t Entry12(int32_t service, intptr_t argument) { return velmora_entry_service(service, argument); }
#undef VELMORA_FROM_IMAGE

// The slot order is the entry numbering; the thunks jump through it.
const void* const kEntryTable[kEntryCount] = {
    reinterpret_cast<const void*>(&Entry0),  reinterpret_cast<const void*>(&Entry1),
    reinterpret_cast<const void*>(&Entry2),  reinterpret_cast<const void*>(&Entry3),
    reinterpret_cast<const void*>(&Entry4),  reinterpret_cast<const void*>(&Entry5),
    reinterpret_cast<const void*>(&Entry6),  reinterpret_cast<const void*>(&Entry7),
    reinterpret_cast<const void*>(&Entry8),  reinterpret_cast<const void*>(&Entry9),
    reinterpret_cast<const void*>(&Entry10), reinterpret_cast<const void*>(&Entry11),
    reinterpret_cast<const void*>(&Entry12)};

[[noreturn]] void Refuse(const std::string& message) {
  std::fprintf(stderr, "i686 host: %s\n", message.c_str());
  std::_Exit(70);
}

struct Loaded {
  ImageFile file;
  std::map<std::string, uint32_t> routines;  // code offsets by name
};

Loaded LoadOnce() {
  Loaded loaded;
  std::string error;
  const char* override = std::getenv("VELMORA_I686_IMAGE");  // a raw image file instead of the executable's
  const bool read = override ? PlanImageBytes(ReadBytes(override), loaded.file, error)
                             : ReadImageFile(VELMORA_I686_EXE, loaded.file, error);
  if (!read) Refuse(error);
  const runtime::ImagePlan& plan = loaded.file.plan;
  // The --defsym addresses built into the host assume exactly this layout, and any mismatch would
  // send the host's calls to the wrong bytes.
  if (plan.block.size != Linked(velmora_linked_block_size) ||
      SegmentOffset(plan, "const") != Linked(velmora_linked_const_offset) ||
      SegmentOffset(plan, "code") != Linked(velmora_linked_code_offset) ||
      SegmentOffset(plan, "var") != Linked(velmora_linked_var_offset)) {
    Refuse("the image's layout differs from the one the host was linked against: rebuild the host");
  }
  // MAP_FIXED_NOREPLACE fails rather than replace an existing mapping at that address. The block
  // is executable because the image's code runs from it.
  void* memory = mmap(reinterpret_cast<void*>(kImageBlockAddress), plan.block.size,
                      PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (memory != reinterpret_cast<void*>(kImageBlockAddress)) Refuse("cannot map the image block at its fixed address");
  if (!LayOut(loaded.file, {static_cast<uint8_t*>(memory), plan.block.size}, error)) Refuse(error);

  const std::vector<uint8_t> mapBytes = ReadBytes(VELMORA_I686_MAP);
  const auto map = builder::ParseSymbolMap(std::string(mapBytes.begin(), mapBytes.end()));
  if (!map || map->empty()) Refuse(std::string("symbol map ") + VELMORA_I686_MAP + ": " + (map ? "empty" : map.error.what));
  for (const builder::MappedSymbol& symbol : *map) {
    if (symbol.segment == "code") loaded.routines.emplace(symbol.name, symbol.offset);
  }
  return loaded;
}

const Loaded& TheImage() {
  // A function-local static, so the image loads once, on first use, whether that comes from
  // LoadAtStart or from a later call.
  static const Loaded loaded = LoadOnce();
  return loaded;
}

// Lays the image out before any other initialiser of the program runs (test
// tables may already call the image's routines), so every test sees it and
// a fault stops the run at once.
__attribute__((constructor(101))) void LoadAtStart() { TheImage(); }

}  // namespace

const ImageFile& LoadedImage() { return TheImage().file; }

bool LayOut(const ImageFile& file, std::span<uint8_t> block, std::string& error) {
  const runtime::ImagePlan& plan = file.plan;
  // The block must be exactly the planned size: a 4096-byte block against a plan of 8192 is
  // refused, and the error names both numbers.
  if (block.size() != plan.block.size) {
    error = "the image block has " + std::to_string(block.size()) + " bytes, the plan " +
            std::to_string(plan.block.size);
    return false;
  }
  // Zeroing first leaves every byte that no segment covers at zero.
  std::fill(block.begin(), block.end(), 0);
  runtime::CopySegments(plan, block);
  const auto& offsets = plan.block.segmentOffsets;
  const app_image::Segment& code = plan.image.segments[plan.code];
  // One base per fixup kind: kind 0 resolves to the host's entry table, and the others to the
  // segments' addresses within this block, cut to 32 bits.
  const std::array<uint32_t, 4> bases{Address32(kEntryTable), Address32(block.data() + offsets[plan.constants]),
                                      Address32(block.data() + offsets[plan.variables]),
                                      Address32(block.data() + offsets[plan.code])};
  // Fixups are patched only within the code segment's in-memory extent.
  runtime::ApplyFixups(block.subspan(offsets[plan.code], code.memorySize), code.fixups, bases);
  return true;
}

const void* FindRoutine(const std::string& name, std::string& error) {
  const Loaded& loaded = TheImage();
  const auto found = loaded.routines.find(name);
  if (found == loaded.routines.end()) {
    error = "routine " + name + " is not in the image's symbol map " + VELMORA_I686_MAP;
    return nullptr;
  }
  // With the code segment at block offset 0x1000 and a routine at code offset 0x40, the address is
  // 0x20001040.
  return reinterpret_cast<const void*>(kImageBlockAddress + SegmentOffset(loaded.file.plan, "code") + found->second);
}

RoutineOutcome RunRoutine(const void* routine) {
  RoutineOutcome outcome;
  std::jmp_buf here;
  // The previous target is kept, so a routine run from inside another routine's entry call
  // restores the outer jump target when it finishes.
  std::jmp_buf* const outer = runningRoutine;
  runningRoutine = &here;
  if (setjmp(here) == 0) {
    // The routine takes no arguments, and CallCounted stores how far the stack pointer moved over
    // the call.
    runtime::CallCounted(routine, 0, nullptr, &outcome.stackDelta);
  } else {
    outcome.ended = true;
    outcome.errorCode = endCode;
  }
  // Restored on both paths, so a later EndProgram outside any run exits instead of jumping into a
  // dead frame.
  runningRoutine = outer;
  return outcome;
}

}  // namespace velmora::i686

namespace velmora::i686 {

// In the host, running to the end is RunRoutine, which also fills in stackDelta.
RoutineOutcome RunToEnd(void (*routine)()) { return RunRoutine(reinterpret_cast<const void*>(routine)); }

}  // namespace velmora::i686
