// Finds a named section of a PE executable, for reading the application
// image out of Velmora.exe.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::tools {

struct PeSection {
  std::string name;
  int index = 0;               // 1-based position in the section table
  uint32_t characteristics = 0;
  std::span<const uint8_t> data;
};

// False when the bytes are not a PE file or have no such section.
bool FindPeSection(std::span<const uint8_t> file, const std::string& name, PeSection& out);

}  // namespace velmora::tools
