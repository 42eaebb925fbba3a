// GetNewSock and the image-start routine: the hand-off from the loader.
#include <windows.h>

#include <array>
#include <cstring>
#include <span>

#include "contract/hand_off.h"
#include "runtime/host/dll_commands.h"
#include "runtime/host/dll_search.h"
#include "runtime/host/entry_table.h"
#include "runtime/host/heap.h"
#include "runtime/host/image_plan.h"
#include "runtime/host/pe_section.h"
#include "runtime/host/shutdown.h"
#include "runtime/host/runtime_state.h"
#include "runtime/host/timer_resolution.h"
#include "runtime/host/trace.h"
#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

// The bytes from `header` to the end of the PE section that holds it: all
// the image may span.
std::span<const uint8_t> ImageBytesAt(const uint8_t* header) {
  // Finds the module that contains `header` without changing its reference count.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(header), &module)) {
    return {};
  }
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  MEMORY_BASIC_INFORMATION headerPages{};
  // The committed region starting at the module base is taken as the PE headers, which
  // SectionContaining searches for the section around `header`.
  if (VirtualQuery(base, &headerPages, sizeof headerPages) == 0 || headerPages.State != MEM_COMMIT) return {};
  const auto* pagesEnd = static_cast<const uint8_t*>(headerPages.BaseAddress) + headerPages.RegionSize;
  const std::span<const uint8_t> headers(base, static_cast<size_t>(pagesEnd - base));
  const auto section = SectionContaining(headers, static_cast<uint32_t>(header - base));
  if (!section) return {};
  // With the section ending at base + 0x9000 and the header at base + 0x8000, the image may span
  // 0x1000 bytes.
  return {header, static_cast<size_t>(base + section->end - header)};
}

DWORD Protection(uint32_t segmentFlags) {
  // Flags are matched whole: any value other than exactly kCode or kZeroFilled gets read-only
  // pages.
  switch (segmentFlags) {
    case app_image::kCode: return PAGE_EXECUTE_READ;
    case app_image::kZeroFilled: return PAGE_READWRITE;
    default: return PAGE_READONLY;
  }
}

// Cuts an address to 32 bits; used for fixup bases only on i686, where addresses fit.
uint32_t Address32(const void* address) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)); }

// Copies the segments into fresh memory, links them to the runtime and gives
// each segment's pages the access its kind needs.
bool LayOut(const ImagePlan& plan) {
  RuntimeState& state = State();
  const size_t size = static_cast<size_t>(plan.block.size);
  // Committed read-write so the copy and the fixups can write; each segment gets its final access
  // afterwards.
  auto* memory = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (memory == nullptr) return false;
  state.block = {memory, size};
  CopySegments(plan, state.block);
  const auto& offsets = plan.block.segmentOffsets;
  const auto& segments = plan.image.segments;
  state.code = state.block.subspan(offsets[plan.code], segments[plan.code].memorySize);
  uint8_t* variables = memory + offsets[plan.variables];
  if constexpr (kOwnArch == Arch::I686) {
    // The bases follow the fixup kinds 0 to 3: entry table, constants, variables, code.
    const std::array<uint32_t, 4> bases{Address32(kEntryTable), Address32(memory + offsets[plan.constants]),
                                        Address32(variables), Address32(state.code.data())};
    ApplyFixups(state.code, segments[plan.code].fixups, bases);
  } else {
    static_assert(sizeof kEntryTable == app_image::kEntrySlotCount * sizeof(void*));
    // On x86_64 the image reaches the runtime through these entry addresses at the start of its
    // variables; PlanImage checked there is room.
    std::memcpy(variables, kEntryTable, sizeof kEntryTable);
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    // A segment of zero memory size gets no VirtualProtect call.
    if (segments[i].memorySize == 0) continue;
    DWORD previous = 0;
    if (!VirtualProtect(memory + offsets[i], segments[i].memorySize, Protection(segments[i].flags), &previous)) {
      return false;
    }
  }
  // The code was written as data, so the instruction cache is flushed before any of it runs.
  FlushInstructionCache(GetCurrentProcess(), state.code.data(), state.code.size());
  return true;
}

EventRoutine ResolveHandler(int32_t codeOffset, void*) {
  const std::span<uint8_t> code = State().code;
  // An offset outside the laid-out code gives null instead of an address.
  if (codeOffset < 0 || static_cast<size_t>(codeOffset) >= code.size()) return nullptr;
  return reinterpret_cast<EventRoutine>(code.data() + codeOffset);
}

// Checks and lays out the image; returns its entry routine. A bad image
// never returns from here.
EventRoutine PrepareImage(const uint8_t* header) {
  RuntimeState& state = State();
  const std::span<const uint8_t> bytes = ImageBytesAt(header);
  if (bytes.empty()) ReportBadImage();
  auto plan = PlanImage(bytes, kOwnArch);
  if (!plan) ReportBadImage();
  // Set before the layout so KnownBlockBytes matches addresses inside the image from then on.
  state.imageBytes = bytes;
  // Heap, layout and binding run in this order; the first failure is reported as a bad image.
  if (!CreateRuntimeHeap() || !LayOut(*plan) || !BindDllCommands(plan->dllCommands)) ReportBadImage();
  state.form = std::move(plan->form);
  return reinterpret_cast<EventRoutine>(state.code.data() + plan->entryOffset);
}

void WINAPI StartImage(const uint8_t* header) {
  RuntimeState& state = State();
  // The thread that starts the image is recorded as the UI thread; WaitPumping pumps messages only
  // on it.
  state.uiThread = GetCurrentThreadId();
  const EventRoutine entry = PrepareImage(header);
  state.timerResolutionRaised = RaiseTimerResolution();
  SetTextAllocator(AllocateZeroed);
  InitWindows(WindowHost{&state.form, ResolveHandler, nullptr});
  Trace("image started");
  entry();
  // If the entry routine returns, the program is ended with code 0.
  EndProgram(0);
}

}  // namespace
}  // namespace velmora::runtime

// The one export. The loader asks with kHandOffKey and gets the image-start routine.
extern "C" uintptr_t WINAPI GetNewSock(uint32_t key) {
  // The DLL search is restricted on every call, before the key is checked; a wrong key gets 0
  // instead of the start routine's address.
  velmora::runtime::RestrictDllSearch();
  return key == kHandOffKey ? reinterpret_cast<uintptr_t>(&velmora::runtime::StartImage) : 0;
}
