#include "name_index.h"

#include <cstring>

#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

const size_t kFirstSlots = 64;

}  // namespace

NameIndex_T::NameIndex_T() : slots(kFirstSlots, Slot{0, nullptr}), used(0) {}

// FNV-1a over the bytes, then mixed so that the low bits, which pick the
// slot, depend on every byte.
uint64_t HashName(const char* name) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p)
    hash = (hash ^ *p) * 0x100000001b3u;
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9u;
  return hash ^ (hash >> 32);
}

const char* NameIndex_T::NameOf(const void* record) {
  return (*static_cast<velmo::sChar* const*>(record))->Get();
}

void* NameIndex_T::Find(const char* name) const {
  uint64_t hash = HashName(name);
  size_t mask = slots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.record == nullptr)
      return velmo::NONE;
    if (slot.hash == hash && strcmp(NameOf(slot.record), name) == 0)
      return slot.record;
  }
}

void NameIndex_T::Add(void* record) {
  // At most four slots in five are used, so probe runs stay short.
  if ((used + 1) * 5 > slots.size() * 4)
    Grow();
  uint64_t hash = HashName(NameOf(record));
  size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at].record != nullptr)
    at = (at + 1) & mask;
  slots[at] = Slot{hash, record};
  ++used;
}

void NameIndex_T::Grow() {
  std::vector<Slot> old(slots.size() * 2, Slot{0, nullptr});
  old.swap(slots);
  size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.record == nullptr)
      continue;
    size_t at = slot.hash & mask;
    while (slots[at].record != nullptr)
      at = (at + 1) & mask;
    slots[at] = slot;
  }
}
