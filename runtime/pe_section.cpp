#include "runtime/pe_section.h"

#include <algorithm>

#include "image/bytes.h"

namespace velmora::runtime {
namespace {

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSizeOfImageOffset = 56;  // inside the optional header, same for both kinds

bool Read16(std::span<const uint8_t> bytes, uint64_t at, uint16_t& value) {
  if (at + 2 > bytes.size()) return false;
  value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
  return true;
}

bool Read32(std::span<const uint8_t> bytes, uint64_t at, uint32_t& value) {
  if (at + 4 > bytes.size()) return false;
  value = image::LoadU32(bytes.data() + at);
  return true;
}

}  // namespace

std::optional<SectionRange> SectionContaining(std::span<const uint8_t> headers, uint32_t rva) {
  uint16_t mz = 0;
  uint32_t peOffset = 0, signature = 0;
  if (!Read16(headers, 0, mz) || mz != 0x5A4D) return std::nullopt;
  if (!Read32(headers, 0x3C, peOffset) || !Read32(headers, peOffset, signature) || signature != kPeSignature) {
    return std::nullopt;
  }
  const uint64_t fileHeader = uint64_t{peOffset} + 4;
  uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  uint32_t imageSize = 0;
  if (!Read16(headers, fileHeader + 2, sectionCount) || !Read16(headers, fileHeader + 16, optionalSize)) {
    return std::nullopt;
  }
  const uint64_t optional = fileHeader + kFileHeaderSize;
  if (!Read16(headers, optional, magic) || (magic != kOptionalMagic32 && magic != kOptionalMagic64)) {
    return std::nullopt;
  }
  if (optionalSize < kSizeOfImageOffset + 4 || !Read32(headers, optional + kSizeOfImageOffset, imageSize)) {
    return std::nullopt;
  }
  const uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = table + uint64_t{i} * kSectionHeaderSize;
    uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0;
    if (!Read32(headers, at + 8, virtualSize) || !Read32(headers, at + 12, virtualAddress) ||
        !Read32(headers, at + 16, rawSize)) {
      return std::nullopt;
    }
    // The loader maps max(virtual size, raw size) rounded to pages; only the
    // bytes both stated and inside the image are counted here.
    const uint64_t size = virtualSize != 0 ? virtualSize : rawSize;
    const uint64_t end = std::min<uint64_t>(uint64_t{virtualAddress} + size, imageSize);
    if (rva >= virtualAddress && rva < end) return SectionRange{virtualAddress, static_cast<uint32_t>(end)};
  }
  return std::nullopt;
}

}  // namespace velmora::runtime
