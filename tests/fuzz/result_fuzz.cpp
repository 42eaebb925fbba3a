// libFuzzer target: the arrow loop's reading of a search result text. The
// keys it collects must equal those of a plain reading with std::string
// (split at "|" and ",", field by field), in the same order.
#include <cstdint>
#include <string>
#include <vector>

#include "dance/arrow_keys.h"
#include "tests/fuzz/require.h"

namespace {

using namespace velmora;
using velmora::fuzz::Require;

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A record's key: its one-digit position 0 to 3 and its x of at most eight
// digits (optionally negative) written one after the other, as a number.
struct Expected {
  int32_t key;
  int32_t position;
};

bool ReferenceKey(const std::string& record, Expected& out) {
  const std::vector<std::string> fields = SplitAt(record, ',');
  if (fields.size() < 2 || fields[0].size() != 1 || fields[0][0] < '0' || fields[0][0] > '3') return false;
  std::string x = fields[1];
  const bool negative = !x.empty() && x[0] == '-';
  if (negative) x.erase(0, 1);
  if (x.empty() || x.size() > 8 || x.find_first_not_of("0123456789") != std::string::npos) return false;
  const int64_t joined = std::stoll(x + fields[0]);
  out = {int32_t(negative ? -joined : joined), fields[0][0] - '0'};
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string result = text.substr(0, text.find('\0'));  // what the C text holds

  std::vector<Expected> expected;
  for (const std::string& record : SplitAt(result, '|')) {
    Expected one{};
    if (ReferenceKey(record, one)) expected.push_back(one);
  }

  List<int32_t> keys{};
  CollectArrowKeys(text.c_str(), keys);
  Require(keys.count == int32_t(expected.size()));
  for (int32_t i = 0; i < keys.count; ++i) {
    Require(keys.items[i] == expected[size_t(i)].key);
    Require(PositionOfKey(keys.items[i]) == expected[size_t(i)].position);
  }
  Clear(keys);
  CollectArrowKeys(nullptr, keys);  // an absent text: no keys
  Require(keys.count == 0);
  return 0;
}
