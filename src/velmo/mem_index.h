// MemIndex_T: the ordered index of one MEM_FP, so that a search of a long
// list costs O(log n) instead of a walk.
//
// A treap: a binary search tree in list order, heap-ordered by a priority
// drawn from each entry's address, so that its depth is O(log n) whatever
// the order of insertion and no input can steer it. Each entry refers to
// its list node; the nodes know nothing of the index.
//
// The index only answers where an element is or belongs; the list links
// and the cursor stay the list's own (see MEM_FP).

#ifndef VELMO_MEM_INDEX_H_
#define VELMO_MEM_INDEX_H_

#include <cstdint>

namespace velmo {

struct MemHeader_T;
struct MemNode_T;
class Pool_T;

class MemIndex_T {
 public:
  // An index of elements ordered by `compare` (the list's comparison slot);
  // `names` when that is the name ordering. Its entries come from `pool`,
  // which outlives it.
  MemIndex_T(Pool_T* pool, bool names, int (*compare)(MemHeader_T* key, void* element));
  ~MemIndex_T();

  MemIndex_T(const MemIndex_T&) = delete;
  MemIndex_T& operator=(const MemIndex_T&) = delete;

  // Indexes the whole list from `head`, in one pass. REQUIRES: the index is
  // empty and the list is in strictly ascending order.
  void Build(MemNode_T* head);

  // The first node whose element is not below `key` (null when there is
  // none); `equal` tells whether that element matches the key.
  MemNode_T* LowerBound(MemHeader_T* key, bool* equal) const;

  // Adds `node`, just linked at its place in the list. REQUIRES: its
  // element matches `key` and no indexed element does.
  void Add(MemHeader_T* key, MemNode_T* node);

  // Removes `node`. REQUIRES: it is indexed.
  void Remove(MemNode_T* node);

 private:
  struct Entry;

  Entry* AddAt(Entry* at, Entry* entry, MemHeader_T* key);
  Entry* RemoveAt(Entry* at, MemNode_T* node, MemHeader_T* key, bool* removed);
  static Entry* Join(Entry* left, Entry* right);
  void Free(Entry* entry);

  Pool_T* pool;
  bool names;
  int (*compare)(MemHeader_T* key, void* element);
  Entry* root;
};

}  // namespace velmo

#endif  // VELMO_MEM_INDEX_H_
