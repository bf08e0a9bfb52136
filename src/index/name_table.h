// NameTable_T: finds a named record by its exact name within a scope, in
// about one probe.
//
// The records are those the lists order by name: each begins with a pointer
// to the sChar holding its name. The table only refers to them; it neither
// owns nor orders them. A scope keeps apart the names of different owners
// (the modules in one scope, the ports of each module in another), so one
// table serves them all. Open addressing with linear probing, at most
// three quarters full, over a keyed hash that input cannot aim at
// (KeyedHash_T).

#ifndef TAVRIN_INDEX_NAME_TABLE_H_
#define TAVRIN_INDEX_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/keyed_hash.h"
#include "velmo/schar.h"
#include "velmo/large_alloc.h"

class NameTable_T {
 public:
  NameTable_T();
  // A table whose hash is keyed by `seed` (for tests: the results are the
  // same for every seed).
  explicit NameTable_T(uint64_t seed);

  NameTable_T(const NameTable_T&) = delete;
  NameTable_T& operator=(const NameTable_T&) = delete;

  // The record named `name` (of `length` bytes) in `scope`, compared byte
  // for byte, or NONE.
  void* Find(uint32_t scope, const char* name, size_t length) const;

  // The record named `name` (of `length` bytes) in `scope`. When there is
  // none, make() makes it (it must carry that name), it is added, and
  // `made` is set. make() may itself add records to the table.
  template <typename Make>
  void* FindOrAdd(uint32_t scope, const char* name, size_t length, Make make, bool* made);

  // The number of records.
  size_t Size() const { return used; }

 private:
  struct Slot {
    uint32_t tag;    // 32 bits of the record's hash, which place it
    uint32_t scope;
    void* record;    // nullptr: free
  };

  static const char* NameOf(const void* record);
  // The slot of `name` in `scope`, or the free slot where it would go.
  size_t Probe(uint32_t scope, const char* name, size_t length, uint32_t tag) const;
  size_t Home(uint32_t tag) const;
  bool IsFull() const { return used + 1 > limit; }
  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 29); }
  // The one constructor both public ones delegate to.
  explicit NameTable_T(const KeyedHash_T& keyed);
  void Grow();

  KeyedHash_T hash;
  using Slots = std::vector<Slot, velmo::LargeAllocator_T<Slot>>;
  Slots slots;  // size 2^bits
  int bits;
  size_t mask;   // slots.size() - 1
  size_t limit;  // the most records: three quarters of the slots
  size_t used;
};

inline const char* NameTable_T::NameOf(const void* record) {
  return (*static_cast<velmo::sChar* const*>(record))->Get();
}

// The tag spread over the table by a multiplication (its top bits), so
// that every bit of it takes part; growing needs no name again.
inline size_t NameTable_T::Home(uint32_t tag) const {
  return static_cast<size_t>(static_cast<uint32_t>(tag * 0x9e3779b1u) >> (32 - bits));
}

inline size_t NameTable_T::Probe(uint32_t scope, const char* name, size_t length, uint32_t tag) const {
  for (size_t at = Home(tag);; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.record == nullptr)
      return at;
    if (slot.tag == tag && slot.scope == scope && velmo::PaddedEquals(NameOf(slot.record), name, length))
      return at;
  }
}

template <typename Make>
void* NameTable_T::FindOrAdd(uint32_t scope, const char* name, size_t length, Make make,
                             bool* made) {
  if (IsFull())
    Grow();
  const uint32_t tag = TagOf(hash.Of(scope, name, length));
  size_t at = Probe(scope, name, length, tag);
  *made = slots[at].record == nullptr;
  if (!*made)
    return slots[at].record;
  const size_t before = used;
  void* record = make();
  if (used != before) {
    // make() added records, and may have grown the table: find the free
    // slot again.
    if (IsFull())
      Grow();
    at = Probe(scope, name, length, tag);
  }
  slots[at] = Slot{tag, scope, record};
  ++used;
  return record;
}

#endif  // TAVRIN_INDEX_NAME_TABLE_H_
