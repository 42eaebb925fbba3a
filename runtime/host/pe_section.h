// Finds the section of a mapped PE module that holds a given address, from
// the module's headers alone (no Windows call), so the runtime knows how many
// bytes the application image may span.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace velmora::runtime {

struct SectionRange {
  uint32_t begin = 0;  // relative to the module base
  uint32_t end = 0;    // one past the last mapped byte of the section
};

// `headers` starts at the module base and holds at least its headers.
// Returns the section whose mapped range contains `rva`, with its end capped
// at the module's image size. Every field read is bounds-checked.
std::optional<SectionRange> SectionContaining(std::span<const uint8_t> headers, uint32_t rva);

}  // namespace velmora::runtime
