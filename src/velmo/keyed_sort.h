// SortKeyed: sorts elements by a 64-bit key each, and among equal keys by a
// comparison of the elements themselves.
//
// The lists order names by their bytes, and the first eight bytes of a name
// as an integer (NamePrefix) order it in all but a few cases, so a sort by
// that integer, settled by the names only where the integers tie, orders
// names at a cost close to reading them: long runs go through a radix sort
// on the keys, short ones through an insertion sort.

#ifndef VELMO_KEYED_SORT_H_
#define VELMO_KEYED_SORT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

struct Keyed_T {
  uint64_t key;
  void* element;
};

// Sorts `items` by key, ascending, and where keys are equal by `before`
// (a strict order of the elements; null when no two keys are equal).
// `scratch` is room the sort may use.
void SortKeyed(std::vector<Keyed_T>* items, bool (*before)(const void* a, const void* b),
               std::vector<Keyed_T>* scratch);

}  // namespace velmo

#endif  // VELMO_KEYED_SORT_H_
