/*
 * Turns the text of a mode window's delay edit box into an integer, taking its leading digits and
 * capping long numbers.
 */
#include "input/edit_number.h"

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
    // Once the value reaches 100000000, the next digit sets 999999999 and it stays there, so it
    // never overflows; for example, "1234567890" gives 999999999.
    value = value < 100000000 ? value * 10 + (*text - '0') : kLargest;
  }
  return negative ? -value : value;
}

int32_t ReadDelayNumber(const ModeWindow& window) {
  char* text = rt::ReadTextProperty(window.ids.window, window.ids.delayEdit, kPropertyText);
  const int32_t number = LeadingInteger(text);
  rt::Free(text);
  return number;
}

}  // namespace velmora
