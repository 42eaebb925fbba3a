// Sort keys of a find result: the joined x and position texts as a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dance/arrow_keys.h"
#include "tests/fake/fake_runtime.h"

namespace velmora {
namespace {

struct KeysCase {
  const char* result;
  std::vector<int32_t> keys;
};

const KeysCase kCases[] = {
    {"", {}},
    {"1,300,40|0,250,41", {3001, 2500}},      // records in the order they stand
    {"2,-5,7", {-52}},                        // "-5" joined with "2"
    {"0,-0,7", {0}},                          // "-00" reads as 0
    {"3,1000,0|1,999,0", {10003, 9991}},      //
    {"1,300", {3001}},                        // no y: still two fields
    {"1,300,40,extra,fields", {3001}},        // further fields ignored
    {"2,50,0|2,50,0", {502, 502}},            // identical records both count
    {"1", {}},                                // one field
    {"1,", {}},                               // empty x
    {",5,0", {}},                             // empty position
    {"4,10,0|9,10,0", {}},                    // not a position of the four pictures
    {"12,10,0", {}},                          // position of two digits
    {"a,10,0|1,1x,0|1,-,0|1,+5,0", {}},       // not numbers
    {"1,123456789,0", {}},                    // x beyond eight digits
    {"1,12345678,0", {123456781}},            // eight digits still fit
    {"||1,10,0||", {101}},                    // empty records skipped
    {"1,10,0|garbage|2,20,0", {101, 202}},    // a bad record between good ones
};

TEST(ArrowKeysTest, KeysOfWellFormedRecordsInOrder) {
  fake::Runtime runtime;
  List<int32_t>* keys = NewList<int32_t>();
  Append(*keys, 77);  // a previous row is emptied first
  for (const KeysCase& c : kCases) {
    CollectArrowKeys(c.result, *keys);
    EXPECT_EQ(std::vector<int32_t>(keys->items, keys->items + keys->count), c.keys) << '"' << c.result << '"';
  }
  CollectArrowKeys(nullptr, *keys);
  EXPECT_EQ(keys->count, 0);
  FreeList(keys);
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
}

TEST(ArrowKeysTest, PositionIsTheLastDigitWhateverTheSign) {
  for (const auto& [key, position] : std::vector<std::pair<int32_t, int32_t>>{{2500, 0}, {3001, 1}, {-52, 2}, {-3, 3}, {0, 0}}) {
    EXPECT_EQ(PositionOfKey(key), position) << key;
  }
}

}  // namespace
}  // namespace velmora
