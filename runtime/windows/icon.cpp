#include "runtime/windows/icon.h"

#include <cstdlib>
#include <vector>

#include "image/bytes.h"

namespace velmora::runtime::win {
namespace {

// ICONDIR: reserved 0, type 1, entry count; then 16-byte ICONDIRENTRYs.
constexpr size_t kHeaderSize = 6, kEntrySize = 16;

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

win32::OwnedIcon IconFromFile(std::span<const uint8_t> file, int size) {
  if (file.size() < kHeaderSize || LoadU16(&file[0]) != 0 || LoadU16(&file[2]) != 1) return {};
  const size_t count = LoadU16(&file[4]);
  if (file.size() < kHeaderSize + count * kEntrySize) return {};

  std::span<const uint8_t> best;
  int bestDistance = 0, bestBits = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = &file[kHeaderSize + i * kEntrySize];
    const int width = entry[0] == 0 ? 256 : entry[0];
    const int bits = LoadU16(entry + 6);
    const uint32_t length = image::LoadU32(entry + 8);
    const uint32_t offset = image::LoadU32(entry + 12);
    if (offset > file.size() || length > file.size() - offset || length == 0) continue;
    const int distance = std::abs(width - size);
    if (best.empty() || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = file.subspan(offset, length);
      bestDistance = distance;
      bestBits = bits;
    }
  }
  if (best.empty()) return {};
  // CreateIconFromResourceEx takes a non-const pointer; give it a copy.
  std::vector<uint8_t> image(best.begin(), best.end());
  return win32::OwnedIcon(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                            size, size, LR_DEFAULTCOLOR));
}

}  // namespace velmora::runtime::win
