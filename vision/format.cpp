// Text forms of the search's tolerance argument and of its result.
#include "vision/find.h"

namespace velmora::vision {
namespace {

// Value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Pairs are read in R, G, B order, so "0A1F00" gives r 10, g 31, b 0. A length other than six or
// any non-hex character gives all channels zero.
Tolerance ParseTolerance(std::string_view text) {
  if (text.size() != 6) return {};
  uint8_t channel[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return {};
    channel[i] = uint8_t(hi * 16 + lo);
  }
  return {channel[0], channel[1], channel[2]};
}

// The separator goes before every record but the first, as in "0,10,20|1,5,7".
std::string FormatMatches(std::span<const Match> matches) {
  std::string out;
  for (const Match& m : matches) {
    if (!out.empty()) out += '|';
    out += std::to_string(m.index);
    out += ',';
    out += std::to_string(m.x);
    out += ',';
    out += std::to_string(m.y);
  }
  return out;
}

}  // namespace velmora::vision
