#include "runtime/host/pe_section.h"

#include <algorithm>

#include "app_image/pe_file.h"

namespace velmora::runtime {

std::optional<SectionRange> SectionContaining(std::span<const uint8_t> headers, uint32_t rva) {
  const auto pe = app_image::ReadPeHeaders(headers);
  if (!pe) return std::nullopt;
  for (const app_image::PeSectionHeader& section : pe->sections) {
    // The loader maps max(virtual size, raw size) rounded to pages; only the
    // bytes both stated and inside the image are counted here.
    const uint64_t size = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
    const uint64_t end = std::min<uint64_t>(uint64_t{section.virtualAddress} + size, pe->imageSize);
    if (rva >= section.virtualAddress && rva < end) return SectionRange{section.virtualAddress, static_cast<uint32_t>(end)};
  }
  return std::nullopt;
}

}  // namespace velmora::runtime
