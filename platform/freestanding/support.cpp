// The few library routines the compiler may call in freestanding code, and
// operator new/delete over the runtime's heap. Only linked into the image.
#include <cstddef>
#include <cstdint>
#include <new>

#include "contract/entries.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t size) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  while (size--) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  if (d < s) {
    while (size--) *d++ = *s++;
  } else {
    while (size--) d[size] = s[size];
  }
  return destination;
}

void* memset(void* destination, int value, size_t size) {
  auto* d = static_cast<unsigned char*>(destination);
  while (size--) *d++ = static_cast<unsigned char>(value);
  return destination;
}

int memcmp(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; size; --size, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

}  // extern "C"

void* operator new(size_t size) { return velmora_entry_alloc(static_cast<int32_t>(size)); }
void* operator new[](size_t size) { return velmora_entry_alloc(static_cast<int32_t>(size)); }
void operator delete(void* block) noexcept {
  if (block) velmora_entry_free(block);
}
void operator delete[](void* block) noexcept {
  if (block) velmora_entry_free(block);
}
void operator delete(void* block, size_t) noexcept {
  if (block) velmora_entry_free(block);
}
void operator delete[](void* block, size_t) noexcept {
  if (block) velmora_entry_free(block);
}
