#include "velmo/keyed_sort.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gtest/gtest.h"

using velmo::Keyed_T;

namespace {

// The elements are numbers; among equal keys the smaller number first.
bool NumberBefore(const void* a, const void* b) {
  return *static_cast<const int*>(a) < *static_cast<const int*>(b);
}

// Sorts `count` elements whose keys keep only the bytes in `keyMask` of a
// random word (so that some radix passes are skipped and the number of
// passes is odd or even), and checks the order against a plain sort.
void CheckSort(size_t count, uint64_t keyMask, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<int> numbers(count);
  std::vector<Keyed_T> items;
  for (size_t i = 0; i < count; ++i) {
    numbers[i] = static_cast<int>(i);
    items.push_back(Keyed_T{random() & keyMask, &numbers[i]});
  }
  std::shuffle(items.begin(), items.end(), random);
  std::vector<Keyed_T> expected = items;
  std::sort(expected.begin(), expected.end(), [](const Keyed_T& a, const Keyed_T& b) {
    return a.key != b.key ? a.key < b.key : NumberBefore(a.element, b.element);
  });
  std::vector<Keyed_T> scratch(3);  // any leftover contents
  const Keyed_T* sorted = velmo::SortKeyed(items.data(), items.size(), NumberBefore, &scratch);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(expected[i].key, sorted[i].key) << count << " items, at " << i;
    EXPECT_EQ(expected[i].element, sorted[i].element) << count << " items, at " << i;
  }
}

// Every way through the sort: insertion, comparison and radix sorts, and
// runs of equal keys settled by the elements after the radix sort.
TEST(SortKeyed, OrdersByKeyThenByElement) {
  const uint64_t masks[] = {
      ~uint64_t{0},            // eight passes
      0xFF00000000000000u,     // one pass: an odd number
      0x00FF00FF00FF0000u,     // three passes
      0x0000000000000003u,     // one pass, and long runs of equal keys
      0,                       // no pass: every key equal
  };
  uint32_t seed = 1;
  for (size_t count : {0, 1, 2, 24, 25, 2048, 2049, 5000}) {
    for (uint64_t mask : masks)
      CheckSort(count, mask, seed++);
  }
}

}  // namespace
