// Little-endian words and a bounds-checked cursor, shared by the image and
// window-description readers and writers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::image {

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The little-endian value at `at` of `bytes`, or 0 where the bytes end before
// the value does (for tests and fuzzers that look at a field they know;
// readers of outside bytes use ByteCursor, which reports the shortfall).
inline uint16_t U16At(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 2 ? LoadU16(bytes.data() + at) : 0;
}
inline uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
  return at <= bytes.size() && bytes.size() - at >= 4 ? LoadU32(bytes.data() + at) : 0;
}

inline void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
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

}  // namespace velmora::image
