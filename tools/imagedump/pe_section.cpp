/*
 * Walks a PE file's headers to its section table and returns the first section whose name matches,
 * as a view into the file's own bytes.
 */
#include "tools/imagedump/pe_section.h"

#include <cstring>

namespace velmora::tools {
namespace {

uint32_t U32(std::span<const uint8_t> b, uint64_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(std::span<const uint8_t> b, uint64_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

}  // namespace

bool FindPeSection(std::span<const uint8_t> file, const std::string& name, PeSection& out) {
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return false;
  const uint64_t pe = U32(file, 0x3C);
  // The word at 0x3C gives the offset of the PE signature. The 24 bytes cover the signature and
  // the file header read below.
  if (pe + 24 > file.size() || std::memcmp(file.data() + pe, "PE\0\0", 4) != 0) return false;
  const uint32_t count = U16(file, pe + 6);
  // The section table follows the optional header, whose size is the word at pe + 20.
  const uint64_t table = pe + 24 + U16(file, pe + 20);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t h = table + uint64_t{i} * 40;
    if (h + 40 > file.size()) return false;
    char raw[9] = {};
    std::memcpy(raw, file.data() + h, 8);
    // A full eight-byte name has no terminator, so raw's ninth byte supplies one.
    if (name != raw) continue;
    const uint64_t size = U32(file, h + 16), offset = U32(file, h + 20);
    // Comparing size against the bytes left keeps offset + size from overflowing.
    if (offset > file.size() || size > file.size() - offset) return false;
    out.name = raw;
    out.index = static_cast<int>(i) + 1;
    out.characteristics = U32(file, h + 36);
    out.data = file.subspan(offset, size);
    return true;
  }
  return false;
}

}  // namespace velmora::tools
