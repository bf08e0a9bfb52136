// The ordered cursor list: the one collection of the library and the engine.
//
// A MEM_FP is a doubly linked list of element pointers with one cursor (the
// current node). Filled through Insert it keeps its elements in ascending
// order without duplicates. Filled through Append it keeps arrival order,
// until Sort() puts it in order in one step: an owner that gathers many
// elements before anyone looks at their order pays for the order once
// instead of on every insert.
//
// The list never owns its elements, only its nodes: owners walk a list and
// destroy the elements before they clear or destroy it.
//
// Every list of one owner shares that owner's MemHeader_T. Callers set the
// key's `name` (or `number`) before Find and Insert and its `data` before
// Insert and Append; the list reads the key only while a call runs. The key
// also names the owner's pool, from which every list sharing it takes its
// nodes and its index (the shared pool unless the owner holds one).
//
// A walk: First(); then, while Node() is not NONE, read Data() and Next().
// A walk nested in a walk of the same list saves Node() and puts it back with
// SetCursor().
//
// An ordered list that is searched once it holds more than a few nodes
// keeps an index (MemIndex_T), so that Find and Insert cost O(log n)
// instead of a walk. The index changes no result: Find answers and leaves
// the cursor exactly where the walk from the cursor would have.

#ifndef VELMO_MEM_FP_H_
#define VELMO_MEM_FP_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmo/none.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

class MemIndex_T;
struct Keyed_T;

// The search key shared by all the lists of one owner.
struct MemHeader_T {
  void* data;        // element that the next Insert or Append stores
  const char* name;  // text the name ordering searches for (borrowed)
  int32_t number;    // value the number ordering searches for
  Pool_T* pool;      // the storage of the lists' nodes and indexes; it
                     // outlives the lists (not owned)
  // A key whose lists take their storage from the shared pool.
  MemHeader_T();
  // A key whose lists take their storage from `pool`.
  explicit MemHeader_T(Pool_T* pool);
};

// One list node; every link and an absent element are NONE.
struct MemNode_T {
  MemNode_T* prev;
  MemNode_T* next;
  void* data;
};

// The name ordering: the element's name (NameOf) compared with key->name as
// unsigned bytes (CompareNames). Returns 0 on a match, 1 when the element
// sorts before the key, -1 when it sorts after.
int CompareName(MemHeader_T* key, void* element);

// The number ordering: the element's first field is a signed 32-bit integer,
// compared with key->number. Results as for CompareName.
int CompareNumber(MemHeader_T* key, void* element);

// The five functions that make a list what it is: where its nodes' storage
// comes from and goes back to, how its elements order, what a new node
// holds and what a deleted one hands back. Every list of one ordering does
// the same, so the lists of an ordering share one set (its constructor
// chooses it), and a list holds one pointer to it rather than five.
struct MemSlots_T {
  void* (*allocNode)(MemHeader_T* key, int32_t bytes);
  void (*freeNode)(MemHeader_T* key, void* storage);
  int (*compare)(MemHeader_T* key, void* element);
  void* (*takeData)(MemHeader_T* key);
  void (*releaseData)(MemHeader_T* key, void* element);
};

class MEM_FP {
 public:
  // An empty list with the name ordering.
  explicit MEM_FP(MemHeader_T* key);
  // An empty list with the number ordering; the integer only selects it.
  MEM_FP(MemHeader_T* key, int32_t numberOrdering);
  // Frees the nodes (Clear); the elements are untouched.
  ~MEM_FP();

  MEM_FP(const MEM_FP&) = delete;
  MEM_FP& operator=(const MEM_FP&) = delete;

  // Lists are made with the records that hold them and come from the same
  // pool, next to them in memory.
  static void* operator new(size_t bytes);
  static void operator delete(void* storage, size_t bytes);

  // Makes the head current and returns it (NONE when empty).
  MemNode_T* First() {
    cursor = head;
    return cursor;
  }
  // Moves to the following node and returns it; NONE past the tail leaves
  // no current node. Without a current node: NONE, nothing changes.
  MemNode_T* Next() {
    if (cursor != NONE)
      cursor = cursor->next;
    return cursor;
  }
  // The current node, or NONE.
  MemNode_T* Node() const { return cursor; }
  // The node after the current one; needs a current node.
  MemNode_T* NextNode() const { return cursor->next; }
  // The element of the current node; needs a current node.
  void* Data() const { return cursor->data; }
  // Replaces the element of the current node; needs a current node.
  void SetData(void* element) { cursor->data = element; }
  // Makes `node` (a node of this list, or NONE) current.
  void SetCursor(MemNode_T* node) { cursor = node; }
  // The number of nodes.
  int32_t Count() const { return count; }

  // Searches for the key from the current node (from the head when there is
  // none), walking one way only. Returns 0 with the matching node current;
  // 1 when the key's place is right after the current node; -1 when it is
  // right before it, or the list is empty.
  int Find();
  // Stores key->data in order unless an element equal to the key is present.
  // Returns the stored element, or the one found (key->data is then not
  // stored). The stored or found node is current.
  void* Insert();
  // Stores key->data after the tail, without comparing; the new node is
  // current. Returns the element. The list is in arrival order from here on
  // until Sort().
  void* Append();
  // Stores key->data right before `next`, a node of this list (NONE: after
  // the tail), without comparing: for an owner that has found the place on
  // a walk of its own. The new node is current; returns the element. The
  // list stays in order. REQUIRES: the list is in order, and the element
  // sorts after the one before `next` and before next's own (no equal one).
  void* InsertBefore(MemNode_T* next);
  // Puts the list in ascending order in one step: the elements appended
  // since it was last in order are sorted apart and merged into those
  // before them, the nodes keeping their places and taking the elements in
  // order. The cursor stays on its node (whose element may change). From then on the list may be searched
  // (Find, Insert). Does nothing to a list in order. When `order` is given,
  // it receives every element in the list's (new) order. REQUIRES: no two
  // elements are equal.
  void Sort(std::vector<void*>* order = nullptr);
  // True when the list is in ascending order: it was filled through Insert
  // only, or sorted since its last Append.
  bool IsOrdered() const { return ordered; }
  // Releases the current element and frees its node; the successor becomes
  // current, else the predecessor, else nothing. No-op without a cursor.
  void Delete();
  // Deletes every node; the elements stay alive.
  void Clear();

  // When an ordered list searches through its index instead of walking:
  // from kIndexThreshold nodes (the default), always, or never. Results
  // are the same either way; only the cost differs.
  enum Indexing : uint8_t { kIndexLong, kIndexAlways, kIndexNever };
  void SetIndexing(Indexing when) { indexing = when; }

  // The default threshold: below it a walk from the cursor is cheaper.
  static const int32_t kIndexThreshold;

 private:
  void Init(MemHeader_T* key, bool names, const MemSlots_T* slots);
  void* AppendToOrdered();
  MemNode_T* NewNode();
  bool UseIndex();
  void DropIndex();
  int FindIndexed();
  void SortAppended(std::vector<void*>* order);
  void Merge(const Keyed_T* sorted, size_t sortedCount, std::vector<void*>* order);
  uint64_t KeyOf(void* element) const;
  bool InStrictOrder() const;
  bool Before(void* a, void* b) const;
  void LinkAfter(MemNode_T* node);
  void LinkBefore(MemNode_T* node);
  void Unlink();

  MemNode_T* head;
  MemNode_T* tail;
  MemNode_T* cursor;
  MemHeader_T* key;
  const MemSlots_T* slots;    // of the list's ordering; set by the
                              // constructors only

  // An unordered list keeps its first node appended since it was in order;
  // an ordered one may keep an index (null while it keeps none). Never both
  // at once, so they share their place: `ordered` tells which it holds.
  union {
    MemNode_T* firstUnordered;
    MemIndex_T* index;
  };
  int32_t count;              // nodes in the list
  bool names;                 // the name ordering (else the number one)
  bool ordered;
  Indexing indexing;
};

inline void* MEM_FP::Append() {
  // Appends are made for every port and member, so the two common cases
  // are inline: a list out of order (never empty, never indexed) and a new
  // one (empty, no index). Appending to a list in order first drops its
  // index.
  if (ordered && (head != NONE || index != nullptr))
    return AppendToOrdered();
  // Only Init sets the slots, and to the list's own functions (see
  // mem_fp.cc): their work is done here directly, without the calls.
  void* element = key->data;
  MemNode_T* node = static_cast<MemNode_T*>(key->pool->Alloc(sizeof(MemNode_T)));
  node->prev = tail;
  node->next = NONE;
  node->data = element;
  if (tail == NONE) {
    head = node;
    ordered = false;
    firstUnordered = node;
  } else {
    tail->next = node;
  }
  tail = node;
  cursor = node;
  ++count;
  return element;
}

inline void* MEM_FP::InsertBefore(MemNode_T* next) {
  assert(ordered);
  // A list whose index would need the key's name: the index goes, and the
  // next search builds it again.
  if (index != nullptr)
    DropIndex();
  void* element = key->data;
  MemNode_T* previous = next == NONE ? tail : next->prev;
  assert(previous == NONE || Before(previous->data, element));
  assert(next == NONE || Before(element, next->data));
  MemNode_T* node = static_cast<MemNode_T*>(key->pool->Alloc(sizeof(MemNode_T)));
  node->prev = previous;
  node->next = next;
  node->data = element;
  if (previous == NONE)
    head = node;
  else
    previous->next = node;
  if (next == NONE)
    tail = node;
  else
    next->prev = node;
  cursor = node;
  ++count;
  return element;
}

}  // namespace velmo

#endif  // VELMO_MEM_FP_H_
