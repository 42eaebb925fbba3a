// Reading the argument lists of entries 2 and 3. An argument past the list's
// count reads as omitted (all zero).
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "contract/entries.h"

namespace velmora::runtime {

class ArgList {
 public:
  explicit ArgList(const ArgListHeader* header) : header_(header) {}

  uint32_t Count() const { return header_ == nullptr ? 0 : header_->count; }
  Arg At(uint32_t index) const {
    if (index >= Count()) return Arg{0, 0, 0};
    return reinterpret_cast<const Arg*>(header_ + 1)[index];
  }
  bool Omitted(uint32_t index) const {
    const Arg arg = At(index);
    return arg.value == 0 && arg.high == 0 && arg.type == 0;
  }
  int32_t Int(uint32_t index) const { return static_cast<int32_t>(At(index).value); }
  double Double(uint32_t index) const { return std::bit_cast<double>(Wide(At(index))); }
  // On x86_64 a pointer fills value and high.
  void* Pointer(uint32_t index) const {
    const Arg arg = At(index);
    if constexpr (sizeof(void*) == 8) return reinterpret_cast<void*>(static_cast<uintptr_t>(Wide(arg)));
    return reinterpret_cast<void*>(static_cast<uintptr_t>(arg.value));
  }
  const char* Text(uint32_t index) const {
    const char* text = static_cast<const char*>(Pointer(index));
    return text == nullptr ? "" : text;
  }

 private:
  static uint64_t Wide(const Arg& arg) { return uint64_t{arg.high} << 32 | arg.value; }
  const ArgListHeader* header_;
};

}  // namespace velmora::runtime
