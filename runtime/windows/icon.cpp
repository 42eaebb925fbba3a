/*
 * Reads an .ico directory from a byte span and picks the entry whose width is nearest the
 * requested size, preferring more bits per pixel on a tie. It builds an icon of that size from a
 * copy of the entry's data. A malformed header or directory gives an empty icon.
 */
#include "runtime/windows/icon.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "base/bytes.h"

namespace velmora::runtime::win {
namespace {

// ICONDIR: reserved 0, type 1, entry count; then 16-byte ICONDIRENTRYs
// (width, height, colours, reserved, planes, bits, length, offset).
constexpr uint16_t kIconType = 1;

}  // namespace

win32::OwnedIcon IconFromFile(std::span<const uint8_t> file, int size) {
  base::ByteCursor in(file);
  uint16_t reserved = 0, type = 0, count = 0;
  if (!in.U16(reserved) || !in.U16(type) || !in.U16(count) || reserved != 0 || type != kIconType) return {};

  std::span<const uint8_t> best;
  int bestDistance = 0, bestBits = 0;
  for (size_t i = 0; i < count; ++i) {
    std::array<uint8_t, 4> shape{};
    uint16_t planes = 0, bits = 0;
    uint32_t length = 0, offset = 0;
    if (!in.Fixed(shape) || !in.U16(planes) || !in.U16(bits) || !in.U32(length) || !in.U32(offset)) return {};
    // A width byte of 0 means 256 pixels.
    const int width = shape[0] == 0 ? 256 : shape[0];
    // Length is compared with what remains after offset, so offset plus length cannot overflow.
    // Empty entries and entries that point outside the file are skipped.
    if (offset > file.size() || length > file.size() - offset || length == 0) continue;
    const int distance = std::abs(width - size);
    // Example: for size 32, entries of 16 and 48 are both 16 away. The one with more bits wins, or
    // the earlier one if the bits are equal too.
    if (best.empty() || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = file.subspan(offset, length);
      bestDistance = distance;
      bestBits = bits;
    }
  }
  if (best.empty()) return {};
  // CreateIconFromResourceEx takes a non-const pointer; give it a copy.
  std::vector<uint8_t> image(best.begin(), best.end());
  return win32::OwnedIcon(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                                   0x00030000, size, size, LR_DEFAULTCOLOR));
}

}  // namespace velmora::runtime::win
