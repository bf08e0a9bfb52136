// NameSort_T: named records in name order, the one sort of them.
//
// A named record begins with a pointer to the sChar of its name (NameOf);
// names order as CompareNames orders them, by unsigned bytes. The sort goes
// by the names' first eight bytes as integers (PaddedText_T::Prefix) and
// reads the names themselves only where those tie (SortKeyed), so it costs
// little more than reading the prefixes. The modules of a batch, a module's
// ports on a net and the lists sorted in one step all go through it.
//
// The object keeps its room from one sort to the next: a caller that sorts
// often allocates only while the room grows. Single-threaded, as the rest
// of the program.

#ifndef VELMO_NAME_SORT_H_
#define VELMO_NAME_SORT_H_

#include <cassert>
#include <cstddef>
#include <vector>

#include "velmo/keyed_sort.h"
#include "velmo/schar.h"

namespace velmo {

// A record keyed for the sort: its name's prefix, and the record.
inline Keyed_T KeyedByName(void* record) {
  return Keyed_T{NameOf(record)->Padded().Prefix(), record};
}

class NameSort_T {
 public:
  NameSort_T() = default;
  NameSort_T(const NameSort_T&) = delete;
  NameSort_T& operator=(const NameSort_T&) = delete;

  // Room for at least `count` items, to be filled with records keyed by
  // their names' prefixes (KeyedByName, or the same prefixes a caller
  // keeps), then put in order by Sort(). Valid until the next call of
  // either. The room only grows: nothing is cleared.
  Keyed_T* Items(size_t count) {
    if (items.size() < count)
      items.resize(count);
    return items.data();
  }

  // Puts items[0] to items[count - 1] of the room in name order and returns
  // where they now are (not always where Items() gave them). REQUIRES:
  // `count` is at most that of the last Items(), each key is its record's
  // prefix, and no two records have the same name.
  const Keyed_T* Sort(size_t count);

  // The `count` records at `records`, put in name order in place.
  // REQUIRES: no two of them have the same name.
  template <typename Record>
  void Sort(Record** records, size_t count) {
    Keyed_T* keyed = Items(count);
    for (size_t i = 0; i < count; ++i)
      keyed[i] = KeyedByName(records[i]);
    const Keyed_T* sorted = Sort(count);
    for (size_t i = 0; i < count; ++i)
      records[i] = static_cast<Record*>(sorted[i].element);
  }

 private:
  std::vector<Keyed_T> items;
  std::vector<Keyed_T> scratch;
};

}  // namespace velmo

#endif  // VELMO_NAME_SORT_H_
