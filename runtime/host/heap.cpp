/*
 * Wraps one private heap, made by CreateRuntimeHeap before any other call, and tells heap blocks
 * apart from addresses inside the image or the laid-out block, which are never resized in place or
 * freed.
 */
#include "runtime/host/heap.h"

#include <cstring>

#include "runtime/host/shutdown.h"
#include "runtime/host/runtime_state.h"

namespace velmora::runtime {
namespace {

// The bytes from `address` to the end of `range`, or empty when it lies outside: a range at 0x1000
// of 0x100 bytes and address 0x1040 give 0xC0 bytes.
std::span<uint8_t> RestOf(std::span<const uint8_t> range, void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto begin = reinterpret_cast<uintptr_t>(range.data());
  if (at < begin || at - begin >= range.size()) return {};
  return {static_cast<uint8_t*>(address), range.size() - (at - begin)};
}

}  // namespace

bool CreateRuntimeHeap() {
  State().heap = HeapCreate(0, 0, 0);
  return State().heap != nullptr;
}

void* AllocateZeroed(size_t size) {
  // A zero size asks for one byte, so even an empty block gets its own address.
  void* block = HeapAlloc(State().heap, HEAP_ZERO_MEMORY, size == 0 ? 1 : size);
  if (block == nullptr) ReportOutOfMemory();
  return block;
}

void* ResizeBlock(void* block, size_t size) {
  if (block == nullptr) return AllocateZeroed(size);
  if (InsideImageOrBlock(block)) {
    // Not a heap block (the empty text): a fresh block, the old one stays.
    return AllocateZeroed(size);
  }
  void* resized = HeapReAlloc(State().heap, HEAP_ZERO_MEMORY, block, size == 0 ? 1 : size);
  if (resized == nullptr) ReportOutOfMemory();
  return resized;
}

void FreeBlock(void* block) {
  if (block == nullptr || InsideImageOrBlock(block)) return;
  HeapFree(State().heap, 0, block);
}

std::span<uint8_t> KnownBlockBytes(void* block) {
  if (block == nullptr) return {};
  const RuntimeState& state = State();
  // Addresses in the laid-out block or the image match first; only others are checked with
  // HeapValidate, and a HeapSize failure gives an empty span.
  if (auto rest = RestOf(state.block, block); !rest.empty()) return rest;
  if (auto rest = RestOf(state.imageBytes, block); !rest.empty()) return rest;
  if (!HeapValidate(state.heap, 0, block)) return {};
  const SIZE_T size = HeapSize(state.heap, 0, block);
  if (size == static_cast<SIZE_T>(-1)) return {};
  return {static_cast<uint8_t*>(block), size};
}

}  // namespace velmora::runtime
