/*
 * Implements the text commands on GBK bytes; each result is a new NUL-terminated copy or block
 * from the caller's allocator. A null text reads as empty throughout. Positions are 1-based, and
 * searches and cuts work on bytes; only LowerCaseText steps over two-byte characters.
 */
#include "runtime/host/core_text.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace velmora::runtime {
namespace {

std::string_view View(const char* text) { return text == nullptr ? std::string_view{} : std::string_view{text}; }

// GBK: a byte 0x81..0xFE starts a two-byte character.
bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

char* NewText(std::string_view text, Allocate allocate) {
  // One extra byte holds the terminator, so an empty text still gets a 1-byte block.
  auto* block = static_cast<char*>(allocate(text.size() + 1));
  if (!text.empty()) std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  return block;
}

void* SplitText(const char* text, const char* separator, Allocate allocate) {
  const std::string_view whole = View(text);
  const std::string_view sep = View(separator);
  std::vector<std::string_view> pieces;
  // An empty text gives zero pieces, and an empty separator gives one piece, the whole text.
  if (!whole.empty()) {
    if (sep.empty()) {
      pieces.push_back(whole);
    } else {
      size_t begin = 0;
      for (;;) {
        const size_t at = whole.find(sep, begin);
        if (at == std::string_view::npos) {
          pieces.push_back(whole.substr(begin));
          break;
        }
        // Empty pieces are kept: "a,,b," split on "," gives "a", "", "b" and "".
        pieces.push_back(whole.substr(begin, at - begin));
        begin = at + sep.size();
      }
    }
  }
  const size_t header = 2 * sizeof(uint32_t);
  // Layout: a 32-bit 1 for one dimension, a 32-bit count, then one pointer per piece, each to its
  // own allocated text; the pointer width follows the build.
  auto* block = static_cast<uint8_t*>(allocate(header + pieces.size() * sizeof(char*)));
  const uint32_t dimensions = 1;
  const auto count = static_cast<uint32_t>(pieces.size());
  std::memcpy(block, &dimensions, 4);
  std::memcpy(block + 4, &count, 4);
  for (size_t i = 0; i < pieces.size(); ++i) {
    char* piece = NewText(pieces[i], allocate);
    std::memcpy(block + header + i * sizeof(char*), &piece, sizeof(char*));
  }
  return block;
}

double TextToNumber(const char* text) {
  std::string_view s = View(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  bool negative = false;
  // The sign is taken here because from_chars rejects '+'; a second sign, as in "--5", fails the
  // digit check and gives 0.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // A value too large or too small to represent gives 0, not infinity.
  if (error == std::errc::result_out_of_range) return 0.0;
  if (error != std::errc{} || end == s.data()) return 0.0;
  // Example: "  -.5x" gives -0.5.
  return negative ? -value : value;
}

char* NumberToText(double value, Allocate allocate) {
  char buffer[64];
  // to_chars without a format writes the shortest form that reads back exactly, e.g. 0.1 as "0.1"
  // and 1e20 as "1e+20".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc{}) return NewText("0", allocate);
  return NewText(std::string_view(buffer, static_cast<size_t>(end - buffer)), allocate);
}

char* RightText(const char* text, int32_t count, Allocate allocate) {
  const std::string_view s = View(text);
  // Counts are in bytes: "abcdef" with 2 gives "ef", and a count of at least the length gives the
  // whole text.
  if (count <= 0) return NewText({}, allocate);
  const size_t n = static_cast<size_t>(count);
  return NewText(n >= s.size() ? s : s.substr(s.size() - n), allocate);
}

char* LowerCaseText(const char* text, Allocate allocate) {
  char* result = NewText(View(text), allocate);
  for (char* p = result; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // A trail byte can fall in 'A'..'Z', so it must be stepped over, not lowered.
    if (IsGbkLeadByte(c)) {
      // A lead byte just before the terminator has no trail; stopping here keeps p from stepping
      // past the end.
      if (p[1] == '\0') break;
      ++p;  // keep the trail byte, whatever its value
    } else if (c >= 'A' && c <= 'Z') {
      *p = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

int32_t FindInText(const char* text, const char* searched, int32_t start) {
  const std::string_view s = View(text);
  const std::string_view what = View(searched);
  if (what.empty()) return -1;
  // A start of 1 or less searches from the beginning. Example: "abcabc", "c", 4 searches from
  // index 3, finds index 5 and returns 6.
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  // A start past the end finds nothing, rather than searching an empty tail.
  if (from >= s.size()) return -1;
  const size_t at = s.find(what, from);
  // A position beyond the int32 range cannot be returned and counts as not found.
  if (at == std::string_view::npos || at >= static_cast<size_t>(INT32_MAX)) return -1;
  return static_cast<int32_t>(at + 1);
}

char* BlankText(int32_t count, Allocate allocate) {
  // A zero or negative count gives an empty text.
  const size_t n = count <= 0 ? 0 : static_cast<size_t>(count);
  auto* block = static_cast<char*>(allocate(n + 1));
  std::memset(block, ' ', n);
  block[n] = '\0';
  return block;
}

}  // namespace velmora::runtime
