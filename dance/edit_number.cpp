#include "dance/edit_number.h"

#include "platform/runtime.h"

namespace velmora {

constexpr int32_t kLargest = 999999999;

int32_t LeadingInteger(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value < 100000000 ? value * 10 + (*text - '0') : kLargest;
  }
  return negative ? -value : value;
}

int32_t ReadDelayNumber(const ModeWindow& window) {
  // A text property comes back from the read entry as a new heap text; the
  // 32-bit property wrapper would cut its address on 64-bit builds.
  auto* text = reinterpret_cast<char*>(
      velmora_entry_4(window.ids.window, window.ids.delayEdit, ids::kPropertyText, -1));
  const int32_t number = LeadingInteger(text);
  rt::Free(text);
  return number;
}

}  // namespace velmora
