#include "velmo/keyed_sort.h"

#include <algorithm>
#include <cassert>

namespace velmo {

namespace {

// Runs up to kFewKeyed long are sorted by insertion, up to this by
// comparison; only longer ones repay the radix sort's tables.
const size_t kComparisonItems = 2048;

// A least-significant-digit radix sort on the keys, a byte a pass. The
// counts of all eight bytes are taken in one reading of the keys, and a
// pass in which every key has the same byte is skipped, so keys that differ
// in few bytes (names of a few letters) cost few passes.
Keyed_T* RadixSort(Keyed_T* items, size_t count, std::vector<Keyed_T>* scratch) {
  std::vector<size_t> counts(8 * 256, 0);
  for (size_t i = 0; i < count; ++i) {
    for (int byte = 0; byte < 8; ++byte)
      ++counts[static_cast<size_t>(byte) * 256 + ((items[i].key >> (8 * byte)) & 0xFF)];
  }
  if (scratch->size() < count)
    scratch->resize(count);
  Keyed_T* from = items;
  Keyed_T* to = scratch->data();
  for (int byte = 0; byte < 8; ++byte) {
    size_t* places = &counts[static_cast<size_t>(byte) * 256];
    if (places[(from[0].key >> (8 * byte)) & 0xFF] == count)
      continue;
    size_t place = 0;
    for (size_t digit = 0; digit < 256; ++digit) {
      size_t here = places[digit];
      places[digit] = place;
      place += here;
    }
    for (size_t i = 0; i < count; ++i)
      to[places[(from[i].key >> (8 * byte)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  // After an odd number of passes the sorted keys are the scratch's.
  return from;
}

}  // namespace

void SortFewKeyed(Keyed_T* items, size_t count, ElementsBefore before) {
  SortFewKeyedBy(items, count,
                 [before](const Keyed_T& a, const Keyed_T& b) { return KeyedBefore(a, b, before); });
}

namespace {

// Runs of equal keys, in the order the radix sort left them, settled by the
// elements.
void SettleTies(Keyed_T* data, size_t count, ElementsBefore before) {
  for (size_t start = 0; start < count;) {
    size_t end = start + 1;
    while (end < count && data[end].key == data[start].key)
      ++end;
    if (end - start > kFewKeyed) {
      std::sort(data + start, data + end,
                [before](const Keyed_T& a, const Keyed_T& b) { return before(a.element, b.element); });
    } else if (end - start > 1) {
      SortFewKeyed(data + start, end - start, before);
    }
    start = end;
  }
}

}  // namespace

Keyed_T* SortKeyed(Keyed_T* items, size_t count, ElementsBefore before,
                   std::vector<Keyed_T>* scratch) {
  if (count <= kFewKeyed) {
    SortFewKeyed(items, count, before);
    return items;
  }
  if (count <= kComparisonItems) {
    std::sort(items, items + count,
              [before](const Keyed_T& a, const Keyed_T& b) { return KeyedBefore(a, b, before); });
    return items;
  }
  Keyed_T* sorted = RadixSort(items, count, scratch);
  if (before != nullptr)
    SettleTies(sorted, count, before);
  return sorted;
}

}  // namespace velmo
