// SortKeyed: sorts elements by a 64-bit key each, and among equal keys by a
// comparison of the elements themselves.
//
// The lists order names by their bytes, and the first eight bytes of a name
// as an integer (PaddedText_T::Prefix) order it in all but a few cases, so a
// sort by that integer, settled by the names only where the integers tie, orders
// names at a cost close to reading them: long runs go through a radix sort
// on the keys, short ones through an insertion sort.

#ifndef VELMO_KEYED_SORT_H_
#define VELMO_KEYED_SORT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

struct Keyed_T {
  uint64_t key;
  void* element;
};

// A strict order of the elements, for keys that are equal; null when no
// two keys are.
using ElementsBefore = bool (*)(const void* a, const void* b);

// Whether `a` comes before `b`: by key, then by `before`.
inline bool KeyedBefore(const Keyed_T& a, const Keyed_T& b, ElementsBefore before) {
  if (a.key != b.key)
    return a.key < b.key;
  return before != nullptr && before(a.element, b.element);
}

// Sorts the `count` items at `items` by key, ascending, and where keys are
// equal by `before`, and returns where the sorted items are: at `items`, or
// in `scratch`, room the sort may use (a radix sort's last pass may leave
// them there).
Keyed_T* SortKeyed(Keyed_T* items, size_t count, ElementsBefore before,
                   std::vector<Keyed_T>* scratch);

// The most items SortFewKeyed takes: up to this many, an insertion sort is
// the cheapest, and they fit on the stack.
const size_t kFewKeyed = 24;

// Sorts the `count` items at `items` as SortKeyed does, by insertion, with
// before(a, b) telling whether item a comes before item b: the comparison
// is inlined. REQUIRES: count <= kFewKeyed.
template <typename Before>
void SortFewKeyedBy(Keyed_T* items, size_t count, Before before) {
  assert(count <= kFewKeyed);
  for (size_t i = 1; i < count; ++i) {
    Keyed_T moving = items[i];
    size_t at = i;
    for (; at > 0 && before(moving, items[at - 1]); --at)
      items[at] = items[at - 1];
    items[at] = moving;
  }
}

// SortFewKeyedBy, by key, then by `before`.
void SortFewKeyed(Keyed_T* items, size_t count, ElementsBefore before);

}  // namespace velmo

#endif  // VELMO_KEYED_SORT_H_
