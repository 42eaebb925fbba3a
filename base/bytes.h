// The byte reader: a bounds-checked cursor over little-endian data, used by
// every reader of outside bytes (the image, window descriptions, PE headers,
// pictures).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/little_endian_words.h"

namespace velmora::base {

// The little-endian value at `at` of `bytes`, or 0 where the bytes end before
// the value does (for tests and fuzzers that look at a field they know;
// readers of outside bytes use ByteCursor, which reports the shortfall).
inline uint16_t U16At(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 2 ? LoadU16(bytes.data() + at) : 0;
}
inline uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 4 ? LoadU32(bytes.data() + at) : 0;
}

// Reads forward through a span and never past its end. Every read returns
// false, leaving the position where it was, when the span holds too few bytes.
// `base` is added to positions so callers can report offsets of an enclosing
// buffer.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes, uint64_t base = 0) : bytes_(bytes), base_(base) {}

  size_t Remaining() const { return bytes_.size() - pos_; }
  uint64_t Offset() const { return base_ + pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  bool U16(uint16_t& value) {
    if (Remaining() < 2) return false;
    value = LoadU16(bytes_.data() + pos_);
    pos_ += 2;
    return true;
  }

  bool U32(uint32_t& value) {
    if (Remaining() < 4) return false;
    value = LoadU32(bytes_.data() + pos_);
    pos_ += 4;
    return true;
  }

  bool I32(int32_t& value) {
    uint32_t word;
    if (!U32(word)) return false;
    value = static_cast<int32_t>(word);
    return true;
  }

  bool Bytes(size_t count, std::span<const uint8_t>& out) {
    if (Remaining() < count) return false;
    out = bytes_.subspan(pos_, count);
    pos_ += count;
    return true;
  }

  template <size_t N>
  bool Fixed(std::array<uint8_t, N>& out) {
    std::span<const uint8_t> raw;
    if (!Bytes(N, raw)) return false;
    std::memcpy(out.data(), raw.data(), N);
    return true;
  }

  // A NUL-terminated text; the NUL is consumed but not kept.
  bool CText(std::string& out) {
    const uint8_t* begin = bytes_.data() + pos_;
    const void* nul = std::memchr(begin, 0, Remaining());
    if (nul == nullptr) return false;
    const size_t length = static_cast<const uint8_t*>(nul) - begin;
    out.assign(reinterpret_cast<const char*>(begin), length);
    pos_ += length + 1;
    return true;
  }

  // A 32-bit length followed by that many bytes.
  bool Counted(std::span<const uint8_t>& out) {
    const size_t start = pos_;
    uint32_t length;
    if (!U32(length) || !Bytes(length, out)) {
      pos_ = start;
      return false;
    }
    return true;
  }

  bool Skip(size_t count) {
    if (Remaining() < count) return false;
    pos_ += count;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t base_ = 0;
  size_t pos_ = 0;
};

inline std::string ToText(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::vector<uint8_t> ToBytes(std::span<const uint8_t> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace velmora::base
