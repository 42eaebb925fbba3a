// The 32-bit host's global operator new: every block it returns lies at an
// address 8 mod 16, as a 32-bit Windows heap may give it (it guarantees only
// 8 bytes). The compiler takes `new` to return 16-byte-aligned memory, so code
// that loads heap data with aligned SIMD instructions, or keeps over-aligned
// types in containers, fails here as it would on such a Windows.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

void* Allocate(std::size_t size) noexcept {
  // Room for the block's own address below the returned one, and for moving
  // up to the next address 8 mod 16.
  auto* raw = static_cast<unsigned char*>(std::malloc(size + 32));
  if (!raw) return nullptr;
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + 15) & ~uintptr_t(15);
  auto* block = reinterpret_cast<void**>(aligned + 8);
  block[-1] = raw;
  return block;
}

void Release(void* block) noexcept {
  if (block) std::free(static_cast<void**>(block)[-1]);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
