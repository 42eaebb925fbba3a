// Little-endian words: loaded from and stored into bytes, and appended to a
// growing buffer. The one writer of the image, the window descriptions, the
// builder's relocated fields, the loader's icon, the BMP files
// (tools/pictures/bmp_file.h) and the tests' hand-made bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::base {

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreU32(uint8_t* p, uint32_t v) {
  StoreU16(p, static_cast<uint16_t>(v));
  StoreU16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Stores `v` at `at` of `bytes` where all its bytes lie inside, else nothing
// (for tests that patch a field they know, as base::U32At reads one).
inline void StoreU16At(std::span<uint8_t> bytes, size_t at, uint16_t v) {
  if (at <= bytes.size() && bytes.size() - at >= 2) StoreU16(bytes.data() + at, v);
}
inline void StoreU32At(std::span<uint8_t> bytes, size_t at, uint32_t v) {
  if (at <= bytes.size() && bytes.size() - at >= 4) StoreU32(bytes.data() + at, v);
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  uint8_t word[2];
  StoreU16(word, v);
  out.insert(out.end(), word, word + 2);
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t word[4];
  StoreU32(word, v);
  out.insert(out.end(), word, word + 4);
}

inline void AppendBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void AppendText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace velmora::base
