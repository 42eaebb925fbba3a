// The runtime's heap entries over the C heap, for fuzz targets that run
// application code: allocate (zeroed), resize and free.
#include <cstdlib>

#include "contract/entries.h"

extern "C" void* velmora_entry_alloc(int32_t size) { return std::calloc(1, size > 0 ? size_t(size) : 1); }
extern "C" void* velmora_entry_realloc(void* block, int32_t size) {
  return std::realloc(block, size > 0 ? size_t(size) : 1);
}
extern "C" void velmora_entry_free(void* block) { std::free(block); }
