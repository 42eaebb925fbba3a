/*
 * Turns a find result into arrow sort keys by scanning its "|"-separated records in place and
 * parsing each record's position digit and signed x by hand; malformed records are skipped
 * silently, never reported.
 */
#include "dance/arrow_keys.h"

namespace velmora {
namespace {

constexpr int32_t kPictureCount = 4;
// Eight digits keep magnitude * 10 + position inside int32_t: at most 999999999 * 10 + 3 before
// the sign.
constexpr int32_t kMaxCoordinateDigits = 8;

const char* FindOr(const char* at, const char* end, char wanted) {
  while (at != end && *at != wanted) ++at;
  return at;
}

// The key of the record [begin, end), or false for a malformed record.
bool KeyOfRecord(const char* begin, const char* end, int32_t& key) {
  const char* comma = FindOr(begin, end, ',');
  if (comma == end) return false;  // fewer than two fields
  if (comma - begin != 1 || *begin < '0' || *begin >= '0' + kPictureCount) return false;
  const int32_t position = *begin - '0';

  const char* x = comma + 1;
  const char* xEnd = FindOr(x, end, ',');
  const bool negative = x != xEnd && *x == '-';
  if (negative) ++x;
  if (x == xEnd || xEnd - x > kMaxCoordinateDigits) return false;
  int32_t magnitude = 0;
  for (; x != xEnd; ++x) {
    if (*x < '0' || *x > '9') return false;
    magnitude = magnitude * 10 + (*x - '0');
  }
  // The text "<x><position>" read as a number.
  const int32_t joined = magnitude * 10 + position;
  // Example: "2,-5,40" gives magnitude 5, joined 52, key -52.
  key = negative ? -joined : joined;
  return true;
}

}  // namespace

void CollectArrowKeys(const char* result, List<int32_t>& keys) {
  Clear(keys);
  if (!result) return;
  const char* end = result;
  while (*end != '\0') ++end;
  for (const char* record = result; record < end;) {
    const char* recordEnd = FindOr(record, end, '|');
    int32_t key = 0;
    if (KeyOfRecord(record, recordEnd, key)) Append(keys, key);
    // When no "|" remains, recordEnd is end, so record passes end and the loop stops.
    record = recordEnd + 1;
  }
}

}  // namespace velmora
