#include "platform/text_match.h"

#include <cstdint>

#include "platform/heap_text.h"

namespace velmora {
namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The byte at position i of "'" + title + "'" (length titleLength + 2).
char QuotedAt(const char* title, int32_t titleLength, int32_t i) {
  return i == 0 || i == titleLength + 1 ? '\'' : title[i - 1];
}

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(OrEmpty(a));
  const auto* y = reinterpret_cast<const unsigned char*>(OrEmpty(b));
  while (*x != 0 && *y != 0) {
    // Equal so far, so both texts are at the start of a character.
    if (IsLeadByte(*x)) {
      if (*x != *y || x[1] != y[1]) return false;
      if (x[1] == 0) return true;  // a lone lead byte at the end of both
      x += 2;
      y += 2;
      continue;
    }
    if (Lower(*x) != Lower(*y)) return false;
    ++x;
    ++y;
  }
  return *x == *y;
}

bool TextsEqual(const char* a, const char* b) {
  const char* x = OrEmpty(a);
  const char* y = OrEmpty(b);
  while (*x != '\0' && *x == *y) {
    ++x;
    ++y;
  }
  return *x == *y;
}

bool QuotedTitleContains(const char* title, const char* pattern) {
  title = OrEmpty(title);
  pattern = OrEmpty(pattern);
  const int32_t titleLength = TextLength(title);
  const int32_t patternLength = TextLength(pattern);
  const int32_t quotedLength = titleLength + 2;
  for (int32_t start = 0; start + patternLength <= quotedLength; ++start) {
    int32_t matched = 0;
    while (matched < patternLength && QuotedAt(title, titleLength, start + matched) == pattern[matched]) ++matched;
    if (matched == patternLength) return true;
  }
  return false;
}

}  // namespace velmora
