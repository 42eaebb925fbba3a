// The 32-bit host's tests run on a heap that aligns to 8 only, like a 32-bit
// Windows heap: if this fails, the host has lost that allocator and the
// vision and plug-in tests no longer catch aligned loads of heap data.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(HeapAlignment, BlocksLieAtEightModSixteen) {
  for (size_t size : {1, 8, 16, 100, 4096}) {
    std::unique_ptr<char[]> block(new char[size]);
    EXPECT_EQ(Address(block.get()) % 16, 8u) << size;
  }
  std::vector<uint16_t> counts(64);
  EXPECT_EQ(Address(counts.data()) % 16, 8u);
}

// Types that ask for more than the heap gives still get it (aligned new).
TEST(HeapAlignment, OverAlignedNewStillAligns) {
  struct alignas(32) Wide {
    char bytes[32];
  };
  std::unique_ptr<Wide> wide(new Wide);
  EXPECT_EQ(Address(wide.get()) % 32, 0u);
}

}  // namespace
