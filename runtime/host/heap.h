// Heap blocks of entries 6, 7 and 8: zero-filled, from the runtime's private
// heap. Running out of memory is reported and ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::runtime {

bool CreateRuntimeHeap();
void* AllocateZeroed(size_t size);
void* ResizeBlock(void* block, size_t size);
// Blocks inside the image or the laid-out segments (the empty text, constant
// blocks) are not the heap's and are left alone.
void FreeBlock(void* block);

// The bytes a block argument may be read through: up to the end of the image
// or laid-out block it lies in, or the heap block's size. Empty when the
// address is neither.
std::span<uint8_t> KnownBlockBytes(void* block);

}  // namespace velmora::runtime
