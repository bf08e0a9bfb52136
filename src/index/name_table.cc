#include "index/name_table.h"

#include <cstring>

#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

const int kFirstBits = 6;

}  // namespace

NameTable_T::NameTable_T() : slots(size_t{1} << kFirstBits, Slot{0, 0, nullptr}), bits(kFirstBits), used(0) {}

NameTable_T::NameTable_T(uint64_t seed)
    : hash(seed), slots(size_t{1} << kFirstBits, Slot{0, 0, nullptr}), bits(kFirstBits), used(0) {}

const char* NameTable_T::NameOf(const void* record) {
  return (*static_cast<velmo::sChar* const*>(record))->Get();
}

// The tag spread over the table by a multiplication (its top bits), so
// that every bit of it takes part; growing needs no name again.
size_t NameTable_T::Home(uint32_t tag) const {
  return static_cast<size_t>(static_cast<uint32_t>(tag * 0x9e3779b1u) >> (32 - bits));
}

size_t NameTable_T::Probe(uint32_t scope, const char* name, uint32_t tag) const {
  const size_t mask = slots.size() - 1;
  for (size_t at = Home(tag);; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.record == nullptr)
      return at;
    if (slot.tag == tag && slot.scope == scope && strcmp(NameOf(slot.record), name) == 0)
      return at;
  }
}

void* NameTable_T::Find(uint32_t scope, const char* name, size_t length) const {
  const Slot& slot = slots[Probe(scope, name, TagOf(hash.Of(scope, name, length)))];
  return slot.record == nullptr ? velmo::NONE : slot.record;
}

// Four times the slots while the table is small, so that a large one is
// not rehashed at every doubling; twice from then on, to spare memory.
void NameTable_T::Grow() {
  const int more = bits < 16 ? 2 : 1;
  Slots old(slots.size() << more, Slot{0, 0, nullptr});
  old.swap(slots);
  bits += more;
  const size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.record == nullptr)
      continue;
    size_t at = Home(slot.tag);
    while (slots[at].record != nullptr)
      at = (at + 1) & mask;
    slots[at] = slot;
  }
}
