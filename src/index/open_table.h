// OpenTable_T: the hash table of the index layer. It finds a record by a
// 32-bit tag (bits of the record's hash) within a scope, in about one probe,
// and leaves it to the caller to tell whether a record with that tag and
// scope is the one wanted. Both of the layer's indexes are made of it: the
// names of modules, nets and ports (NameTable_T) and the ports of a module
// by net (PortsByNet_T).
//
// Open addressing with linear probing, at most three quarters full. A
// record is placed by its tag alone, so growing needs no record again; the
// tag comes from a keyed hash that input cannot aim at (KeyedHash_T), and
// only finds records, never orders them.
//
// `Record` is what the table holds: a pointer or an integer, whose zero
// value (nullptr, 0) marks a free slot and is never a record.

#ifndef TAVRIN_INDEX_OPEN_TABLE_H_
#define TAVRIN_INDEX_OPEN_TABLE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmo/large_alloc.h"

template <typename Record>
class OpenTable_T {
 public:
  OpenTable_T()
      : slots(size_t{1} << kFirstBits, Slot{0, 0, Record{}}),
        bits(kFirstBits),
        mask(slots.size() - 1),
        limit(slots.size() / 4 * 3),
        used(0) {}

  OpenTable_T(const OpenTable_T&) = delete;
  OpenTable_T& operator=(const OpenTable_T&) = delete;

  // The record of `scope` and `tag` that `matches(record)` accepts, or
  // Record{}.
  template <typename Matches>
  Record Find(uint32_t scope, uint32_t tag, Matches matches) const {
    return slots[Probe(scope, tag, matches)].record;
  }

  // The record of `scope` and `tag` that `matches(record)` accepts. When
  // there is none, make() makes it (matches() must accept it), it is added,
  // and `made` is set. make() may itself add records to the table.
  template <typename Matches, typename Make>
  Record FindOrAdd(uint32_t scope, uint32_t tag, Matches matches, Make make, bool* made) {
    if (IsFull())
      Grow();
    size_t at = Probe(scope, tag, matches);
    *made = slots[at].record == Record{};
    if (!*made)
      return slots[at].record;
    const size_t before = used;
    const Record record = make();
    assert(record != Record{});
    if (used != before) {
      // make() added records, and may have grown the table: find the free
      // slot again.
      if (IsFull())
        Grow();
      at = Probe(scope, tag, matches);
    }
    slots[at] = Slot{tag, scope, record};
    ++used;
    return record;
  }

  // The number of records.
  size_t Size() const { return used; }

  // Room for `records` records in all, so that the table does not grow
  // until it holds more: one step instead of many for a caller that knows
  // about how many will come. Nothing is found differently.
  void Reserve(size_t records) {
    int wanted = bits;
    while (wanted < 31 && (size_t{1} << wanted) / 4 * 3 < records)
      ++wanted;
    if (wanted > bits)
      Resize(wanted);
  }

 private:
  static const int kFirstBits = 6;

  struct Slot {
    uint32_t tag;
    uint32_t scope;
    Record record;  // Record{}: free
  };

  // The slot of the record wanted, or the free slot where it would go.
  template <typename Matches>
  size_t Probe(uint32_t scope, uint32_t tag, Matches matches) const {
    for (size_t at = Home(tag);; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.record == Record{})
        return at;
      if (slot.tag == tag && slot.scope == scope && matches(slot.record))
        return at;
    }
  }

  // The tag spread over the table by a multiplication (its top bits), so
  // that every bit of it takes part.
  size_t Home(uint32_t tag) const {
    return static_cast<size_t>(static_cast<uint32_t>(tag * 0x9e3779b1u) >> (32 - bits));
  }

  bool IsFull() const { return used + 1 > limit; }

  // Four times the slots while the table is small, so that a large one is
  // not rehashed at every doubling; twice from then on, to spare memory.
  void Grow() { Resize(bits + (bits < 16 ? 2 : 1)); }

  // 2^`newBits` slots, every record placed again. REQUIRES: newBits > bits.
  void Resize(int newBits) {
    assert(newBits > bits);
    Slots old(size_t{1} << newBits, Slot{0, 0, Record{}});
    old.swap(slots);
    bits = newBits;
    mask = slots.size() - 1;
    limit = slots.size() / 4 * 3;
    for (const Slot& slot : old) {
      if (slot.record == Record{})
        continue;
      size_t at = Home(slot.tag);
      while (slots[at].record != Record{})
        at = (at + 1) & mask;
      slots[at] = slot;
    }
  }

  using Slots = std::vector<Slot, velmo::LargeAllocator_T<Slot>>;
  Slots slots;   // size 2^bits
  int bits;
  size_t mask;   // slots.size() - 1, kept rather than worked out per probe
  size_t limit;  // the most records: three quarters of the slots
  size_t used;
};

#endif  // TAVRIN_INDEX_OPEN_TABLE_H_
