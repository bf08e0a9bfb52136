#include "velmo/keyed_sort.h"

#include <algorithm>

namespace velmo {

namespace {

// Runs up to this long are sorted by insertion, up to the next by
// comparison; only longer ones repay the radix sort's tables.
const size_t kInsertionItems = 24;
const size_t kComparisonItems = 2048;

bool Less(const Keyed_T& a, const Keyed_T& b, bool (*before)(const void*, const void*)) {
  if (a.key != b.key)
    return a.key < b.key;
  return before != nullptr && before(a.element, b.element);
}

void InsertionSort(Keyed_T* items, size_t count, bool (*before)(const void*, const void*)) {
  for (size_t i = 1; i < count; ++i) {
    Keyed_T moving = items[i];
    size_t at = i;
    for (; at > 0 && Less(moving, items[at - 1], before); --at)
      items[at] = items[at - 1];
    items[at] = moving;
  }
}

// A least-significant-digit radix sort on the keys, a byte a pass. The
// counts of all eight bytes are taken in one reading of the keys, and a
// pass in which every key has the same byte is skipped, so keys that differ
// in few bytes (names of a few letters) cost few passes.
void RadixSort(std::vector<Keyed_T>* items, std::vector<Keyed_T>* scratch) {
  const size_t count = items->size();
  std::vector<size_t> counts(8 * 256, 0);
  for (const Keyed_T& item : *items) {
    for (int byte = 0; byte < 8; ++byte)
      ++counts[static_cast<size_t>(byte) * 256 + ((item.key >> (8 * byte)) & 0xFF)];
  }
  scratch->resize(count);
  Keyed_T* from = items->data();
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
  if (from != items->data())
    items->swap(*scratch);
}

}  // namespace

void SortKeyed(std::vector<Keyed_T>* items, bool (*before)(const void*, const void*),
               std::vector<Keyed_T>* scratch) {
  const size_t count = items->size();
  if (count <= kInsertionItems) {
    InsertionSort(items->data(), count, before);
    return;
  }
  if (count <= kComparisonItems) {
    std::sort(items->begin(), items->end(),
              [before](const Keyed_T& a, const Keyed_T& b) { return Less(a, b, before); });
    return;
  }
  RadixSort(items, scratch);
  if (before == nullptr)
    return;
  // Runs of equal keys, in the order the radix sort left them, are settled
  // by the elements.
  Keyed_T* data = items->data();
  for (size_t start = 0; start < count;) {
    size_t end = start + 1;
    while (end < count && data[end].key == data[start].key)
      ++end;
    if (end - start > 1) {
      if (end - start <= kInsertionItems)
        InsertionSort(data + start, end - start, before);
      else
        std::sort(data + start, data + end,
                  [before](const Keyed_T& a, const Keyed_T& b) { return before(a.element, b.element); });
    }
    start = end;
  }
}

}  // namespace velmo
