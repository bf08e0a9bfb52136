// NameTable_T: finds a named record by its exact name within a scope, in
// about one probe.
//
// The records are those the lists order by name: each begins with a pointer
// to the sChar holding its name (velmo::NameOf). The table only refers to
// them; it neither owns nor orders them. A scope keeps apart the names of
// different owners (the modules in one scope, the ports of each module in
// another), so one table serves them all. An OpenTable_T over a keyed hash
// of the names (KeyedHash_T).

#ifndef TAVRIN_INDEX_NAME_TABLE_H_
#define TAVRIN_INDEX_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "index/keyed_hash.h"
#include "index/open_table.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"

class NameTable_T {
 public:
  NameTable_T() = default;
  // A table whose hash is keyed by `seed` (for tests: the results are the
  // same for every seed).
  explicit NameTable_T(uint64_t seed) : hash(seed) {}

  NameTable_T(const NameTable_T&) = delete;
  NameTable_T& operator=(const NameTable_T&) = delete;

  // The record named `name` (of `length` bytes) in `scope`, compared byte
  // for byte, or NONE.
  void* Find(uint32_t scope, const char* name, size_t length) const {
    void* record = table.Find(scope, TagOf(scope, name, length), Named(name, length));
    return record == nullptr ? velmo::NONE : record;
  }

  // The record named `name` (of `length` bytes) in `scope`. When there is
  // none, make() makes it (it must carry that name), it is added, and
  // `made` is set. make() may itself add records to the table.
  template <typename Make>
  void* FindOrAdd(uint32_t scope, const char* name, size_t length, Make make, bool* made) {
    return table.FindOrAdd(scope, TagOf(scope, name, length), Named(name, length), make, made);
  }

  // The number of records.
  size_t Size() const { return table.Size(); }

  // Room for `records` records in all (see OpenTable_T::Reserve).
  void Reserve(size_t records) { table.Reserve(records); }

 private:
  // The records named `name`.
  struct Named {
    Named(const char* text, size_t bytes) : name(text), length(bytes) {}
    bool operator()(const void* record) const {
      return velmo::NameOf(record)->Padded().Equals(name, length);
    }
    const char* name;
    size_t length;
  };

  uint32_t TagOf(uint32_t scope, const char* name, size_t length) const {
    return static_cast<uint32_t>(hash.Of(scope, name, length) >> 29);
  }

  KeyedHash_T hash;
  OpenTable_T<void*> table;
};

#endif  // TAVRIN_INDEX_NAME_TABLE_H_
