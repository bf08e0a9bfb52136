#include "velmo/name_sort.h"

namespace velmo {

namespace {

// Among records whose prefixes tie: the order of their whole names.
bool NamesBefore(const void* a, const void* b) {
  return CompareNames(NameOf(a)->Get(), NameOf(b)->Get()) < 0;
}

}  // namespace

const Keyed_T* NameSort_T::Sort(size_t count) {
  assert(count <= items.size());
#if !defined(NDEBUG)
  for (size_t i = 0; i < count; ++i)
    assert(items[i].key == NameOf(items[i].element)->Padded().Prefix());
#endif
  const Keyed_T* sorted;
  if (count <= kFewKeyed) {
    // Most sorts are of a few records (a batch's modules, a part's pins):
    // the insertion sort with the comparison of names inlined.
    SortFewKeyedBy(items.data(), count, [](const Keyed_T& a, const Keyed_T& b) {
      return a.key != b.key ? a.key < b.key
                            : CompareNames(NameOf(a.element)->Get(), NameOf(b.element)->Get()) < 0;
    });
    sorted = items.data();
  } else {
    sorted = SortKeyed(items.data(), count, NamesBefore, &scratch);
  }
#if !defined(NDEBUG)
  for (size_t i = 1; i < count; ++i)
    assert(KeyedBefore(sorted[i - 1], sorted[i], NamesBefore));
#endif
  return sorted;
}

}  // namespace velmo
