// NameIndex_T: finds a named record by its exact name in about one probe.
//
// The records are those the lists order by name: each begins with a pointer
// to the sChar holding its name. The index only refers to them; it neither
// owns nor orders them. The model keeps one beside its sorted module list so
// that the many lookups of modules that already exist (every pin of a board
// names one) skip the ordered search, which then runs once per new module.

#ifndef TAVRIN_NAME_INDEX_H_
#define TAVRIN_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// A hash of a name's bytes, the same for equal names.
uint64_t HashName(const char* name);

class NameIndex_T {
 public:
  NameIndex_T();

  NameIndex_T(const NameIndex_T&) = delete;
  NameIndex_T& operator=(const NameIndex_T&) = delete;

  // The record named `name` (compared byte for byte), or NONE.
  void* Find(const char* name) const;

  // Adds `record`, whose name is not in the index yet.
  void Add(void* record);

 private:
  struct Slot {
    uint64_t hash;
    void* record;  // nullptr: free
  };

  static const char* NameOf(const void* record);
  void Grow();

  std::vector<Slot> slots;  // open addressing, linear probing; size 2^k
  size_t used;
};

#endif  // TAVRIN_NAME_INDEX_H_
