#include "velmo/name_sort.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/schar.h"
#include "named.h"

namespace {

// Names that tie in their first eight bytes, names that are prefixes of
// others, bytes above 0x7F (which order after ASCII), and plain ones.
std::vector<std::string> SomeNames(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  const char* const stems[] = {"/sheet1/pin", "/sheet1/", "R", "\xE3\x81\x82", "U1"};
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i)
    names.push_back(stems[random() % 5] + std::to_string(i) + (i % 3 == 0 ? "\x81" : ""));
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

// The one sort of records by name gives the order of CompareNames, by
// every path (the insertion sort of a few, the comparison sort, the radix
// sort whose result may lie in its scratch), one room serving sorts of
// every size one after another.
TEST(NameSort_T, OrdersRecordsAsCompareNames) {
  velmo::NameSort_T room;
  uint32_t seed = 1;
  for (size_t count : {0, 1, 2, 24, 25, 300, 2049, 6000, 3, 2100}) {
    SCOPED_TRACE(count);
    std::vector<std::unique_ptr<Named>> records;
    std::vector<Named*> sorted;
    for (const std::string& name : SomeNames(count, seed++)) {
      records.emplace_back(new Named(name.c_str()));
      sorted.push_back(records.back().get());
    }
    std::vector<Named*> expected = sorted;
    std::sort(expected.begin(), expected.end(), [](const Named* a, const Named* b) {
      return velmo::CompareNames(a->name->Get(), b->name->Get()) < 0;
    });
    room.Sort(sorted.data(), sorted.size());
    ASSERT_EQ(expected, sorted);
  }
}

}  // namespace
