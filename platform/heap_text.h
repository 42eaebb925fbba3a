// Texts on the runtime heap: NUL-terminated GBK bytes the owner frees with
// rt::Free. Plain loops, because application code has no C library.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// The length of a NUL-terminated text, looking at no more than `limit` bytes.
inline int32_t BoundedLength(const char* text, int32_t limit) {
  int32_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

inline int32_t TextLength(const char* text) { return text ? BoundedLength(text, INT32_MAX) : 0; }

inline bool IsEmptyText(const char* text) { return !text || text[0] == '\0'; }

// A new heap text holding the first `length` bytes of `bytes`.
inline char* NewText(const char* bytes, int32_t length) {
  auto* text = static_cast<char*>(rt::Alloc(length + 1));
  for (int32_t i = 0; i < length; ++i) text[i] = bytes[i];
  text[length] = '\0';
  return text;
}

inline char* NewEmptyText() { return NewText("", 0); }

}  // namespace velmora
