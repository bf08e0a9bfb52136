#include "index/name_table.h"

#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

const int kFirstBits = 6;

}  // namespace

NameTable_T::NameTable_T() : NameTable_T(KeyedHash_T()) {}

NameTable_T::NameTable_T(uint64_t seed) : NameTable_T(KeyedHash_T(seed)) {}

NameTable_T::NameTable_T(const KeyedHash_T& keyed)
    : hash(keyed),
      slots(size_t{1} << kFirstBits, Slot{0, 0, nullptr}),
      bits(kFirstBits),
      mask(slots.size() - 1),
      limit(slots.size() / 4 * 3),
      used(0) {}

void* NameTable_T::Find(uint32_t scope, const char* name, size_t length) const {
  const Slot& slot = slots[Probe(scope, name, length, TagOf(hash.Of(scope, name, length)))];
  return slot.record == nullptr ? velmo::NONE : slot.record;
}

// Four times the slots while the table is small, so that a large one is
// not rehashed at every doubling; twice from then on, to spare memory.
void NameTable_T::Grow() {
  const int more = bits < 16 ? 2 : 1;
  Slots old(slots.size() << more, Slot{0, 0, nullptr});
  old.swap(slots);
  bits += more;
  mask = slots.size() - 1;
  limit = slots.size() / 4 * 3;
  for (const Slot& slot : old) {
    if (slot.record == nullptr)
      continue;
    size_t at = Home(slot.tag);
    while (slots[at].record != nullptr)
      at = (at + 1) & mask;
    slots[at] = slot;
  }
}
