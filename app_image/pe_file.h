// The section table of a PE file or of a mapped PE module, read from its
// headers with every field bounds-checked: the image dump and the tests take
// the application image out of Velmora.exe with it, the runtime finds the
// mapped range of the image's section.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmora::app_image {

struct PeSectionHeader {
  std::string name;
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
  uint32_t characteristics = 0;
};

struct PeHeaders {
  uint32_t imageSize = 0;  // SizeOfImage of the optional header
  uint64_t sectionTable = 0;  // offset of the section table
  std::vector<PeSectionHeader> sections;
};

// Fails, naming the field and its offset, when `bytes` does not start with the
// headers of a 32- or 64-bit PE or its section table runs past the end of `bytes`.
base::Result<PeHeaders> ReadPeHeaders(std::span<const uint8_t> bytes);

// A section's stored bytes in a PE file.
struct PeSection {
  std::string name;
  int index = 0;  // 1-based position in the section table
  uint32_t characteristics = 0;
  std::span<const uint8_t> data;
};

// Fails when `file` is no PE, has no section `name`, or stores it past its end.
base::Result<PeSection> FindPeSection(std::span<const uint8_t> file, std::string_view name);

}  // namespace velmora::app_image
