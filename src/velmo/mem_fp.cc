#include "velmo/mem_fp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "velmo/keyed_sort.h"
#include "velmo/mem_index.h"
#include "velmo/none.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

namespace list_detail {

// Nodes are small and many: they come from the pool.
void* AllocNode(int32_t bytes) {
  return PoolAlloc(static_cast<size_t>(bytes));
}

void FreeNode(void* storage) {
  if (storage != NONE)
    PoolFree(storage, sizeof(MemNode_T));
}

void* TakeData(MemHeader_T* key) {
  return key->data;
}

void ReleaseData(MemHeader_T*, void*) {}

}  // namespace list_detail

using list_detail::AllocNode;
using list_detail::FreeNode;
using list_detail::ReleaseData;
using list_detail::TakeData;

namespace {

const char* NameOf(const void* element) {
  return (*static_cast<sChar* const*>(element))->Get();
}

// Whether node `a`'s element comes before node `b`'s by name.
bool NamesBefore(const void* a, const void* b) {
  return ComparePadded(NameOf(static_cast<const MemNode_T*>(a)->data),
                       NameOf(static_cast<const MemNode_T*>(b)->data)) < 0;
}

// Lists up to this long are put in order by inserting each appended node
// into place; longer ones are sorted apart and merged.
const int32_t kInsertionSortNodes = 16;

}  // namespace

// Measured with bench/list_bench (random searches of board-like names): a
// walk from the cursor is the cheaper up to 4 to 8 nodes, the index beyond.
const int32_t MEM_FP::kIndexThreshold = 8;

MemHeader_T::MemHeader_T() : data(NONE), name(nullptr), number(0) {}

int CompareName(MemHeader_T* key, void* element) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(NameOf(element));
  const unsigned char* b = reinterpret_cast<const unsigned char*>(key->name);
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  if (*a == *b)
    return 0;
  return *a < *b ? 1 : -1;
}

int CompareNumber(MemHeader_T* key, void* element) {
  int32_t number = *static_cast<int32_t*>(element);
  if (key->number == number)
    return 0;
  return key->number > number ? 1 : -1;
}

static_assert(sizeof(MEM_FP) <= kPoolMax, "lists come from the pool");

void* MEM_FP::operator new(size_t bytes) {
  return PoolAlloc(bytes);
}

void MEM_FP::operator delete(void* storage, size_t bytes) {
  if (storage != nullptr)
    PoolFree(storage, bytes);
}

MEM_FP::MEM_FP(MemHeader_T* listKey) {
  Init(listKey, true);
  compare = CompareName;
}

MEM_FP::MEM_FP(MemHeader_T* listKey, int32_t) {
  Init(listKey, false);
  compare = CompareNumber;
}

void MEM_FP::Init(MemHeader_T* listKey, bool nameOrdering) {
  head = NONE;
  tail = NONE;
  cursor = NONE;
  key = listKey;
  allocNode = AllocNode;
  freeNode = FreeNode;
  takeData = TakeData;
  releaseData = ReleaseData;
  index = nullptr;
  ordered = true;
  count = 0;
  names = nameOrdering;
  indexing = kIndexLong;
}

MEM_FP::~MEM_FP() {
  Clear();
}

int MEM_FP::Find() {
  if (UseIndex())
    return FindIndexed();
  if (cursor == NONE)
    cursor = head;
  if (cursor == NONE)
    return -1;
  int direction = 0;
  MemNode_T* last = NONE;
  while (cursor != NONE) {
    int r = compare(key, cursor->data);
    if (r == 0)
      return 0;
    if (direction == 0)
      direction = r;
    if (r != direction)
      return r;
    last = cursor;
    cursor = r == 1 ? cursor->next : cursor->prev;
  }
  cursor = last;
  return direction;
}

// True when Find may search the index: the list is in order and long
// enough. The index is built the first time this holds.
bool MEM_FP::UseIndex() {
  if (!ordered || indexing == kIndexNever ||
      (indexing == kIndexLong && count < kIndexThreshold))
    return false;
  if (index == nullptr) {
    index = new MemIndex_T(names, compare);
    index->Build(head);
  }
  return true;
}

void MEM_FP::DropIndex() {
  if (ordered) {
    delete index;
    index = nullptr;
  }
}

// The same answer and cursor as the walk of Find. The walk moves from the
// cursor toward the key's place and stops at the first node past it, so in
// an ordered list its end depends only on the side it comes from: toward
// the tail it stops on the first element not below the key, toward the head
// on the last element not above it.
int MEM_FP::FindIndexed() {
  if (cursor == NONE)
    cursor = head;
  if (cursor == NONE)
    return -1;
  int r = compare(key, cursor->data);
  if (r == 0)
    return 0;
  // The key's place is often next to the cursor (a Find, then an Insert of
  // the same key; names arriving in order): look there before searching.
  MemNode_T* neighbour = r == 1 ? cursor->next : cursor->prev;
  if (neighbour == NONE)
    return r;
  int s = compare(key, neighbour->data);
  if (s != r) {
    cursor = neighbour;
    return s;
  }

  bool equal = false;
  MemNode_T* atOrAfter = index->LowerBound(key, &equal);
  if (equal) {
    cursor = atOrAfter;
    return 0;
  }
  if (r == 1) {
    if (atOrAfter == nullptr) {
      cursor = tail;
      return 1;
    }
    cursor = atOrAfter;
    return -1;
  }
  MemNode_T* before = atOrAfter == nullptr ? tail : atOrAfter->prev;
  if (before == NONE) {
    cursor = head;
    return -1;
  }
  cursor = before;
  return 1;
}

void* MEM_FP::Insert() {
  int r = Find();
  if (r == 0)
    return Data();
  void* element = takeData(key);
  MemNode_T* node = NewNode();
  node->data = element;
  if (r == 1)
    LinkAfter(node);
  else
    LinkBefore(node);
  if (ordered && index != nullptr)
    index->Add(key, node);
  return element;
}

// The first append since the list was in order (see Append).
void* MEM_FP::AppendToOrdered() {
  void* element = takeData(key);
  MemNode_T* node = NewNode();
  node->data = element;
  cursor = tail;
  LinkAfter(node);
  // An unordered list is never searched through an index.
  if (ordered) {
    DropIndex();
    ordered = false;
    firstUnordered = node;
  }
  return element;
}

// Where element `b` belongs against element `a`, as the comparison slot
// answers for a key: 0 equal, 1 after `a`, -1 before it.
int MEM_FP::CompareElements(void* a, void* b) const {
  int order;
  if (names) {
    order = ComparePadded(NameOf(a), NameOf(b));
  } else {
    int32_t x = *static_cast<int32_t*>(a);
    int32_t y = *static_cast<int32_t*>(b);
    order = x < y ? -1 : (x > y ? 1 : 0);
  }
  return order < 0 ? 1 : (order > 0 ? -1 : 0);
}

void MEM_FP::Sort(std::vector<void*>* order) {
  if (!ordered) {
    bool merged = count > kInsertionSortNodes;
    if (merged)
      MergeSort(order);
    else
      InsertionSort();
    ordered = true;
    index = nullptr;
    if (merged)
      return;
  }
  if (order != nullptr) {
    order->clear();
    for (MemNode_T* at = head; at != NONE; at = at->next)
      order->push_back(at->data);
  }
}

// Each appended node, in arrival order, moves back over the nodes that
// sort after it.
void MEM_FP::InsertionSort() {
  MemNode_T* node = firstUnordered;
  while (node != NONE) {
    MemNode_T* following = node->next;
    MemNode_T* place = node->prev;
    while (place != NONE && CompareElements(place->data, node->data) == -1)
      place = place->prev;
    if (place != node->prev) {
      // Unlink, then link after `place` (at the head when NONE).
      node->prev->next = node->next;
      if (node->next != NONE)
        node->next->prev = node->prev;
      else
        tail = node->prev;
      MemNode_T* after = place == NONE ? head : place->next;
      node->prev = place;
      node->next = after;
      after->prev = node;
      if (place == NONE)
        head = node;
      else
        place->next = node;
    }
    node = following;
  }
}

// The key that orders an element: its name's first eight bytes, or its
// number with the sign bit flipped (so that unsigned order is signed order).
uint64_t MEM_FP::KeyOf(void* element) const {
  if (names)
    return PaddedPrefix(NameOf(element));
  return static_cast<uint32_t>(*static_cast<int32_t*>(element)) ^ 0x80000000u;
}

// The appended nodes sorted apart (see SortKeyed), then merged with the
// ordered ones in one pass that relinks every node.
void MEM_FP::MergeSort(std::vector<void*>* order) {
  // Sized once and written in place: the list knows how many nodes it has.
  std::vector<Keyed_T> added(static_cast<size_t>(count));
  std::vector<Keyed_T> scratch;
  size_t appended = 0;
  for (MemNode_T* at = firstUnordered; at != NONE; at = at->next)
    added[appended++] = Keyed_T{KeyOf(at->data), at};
  added.resize(appended);
  SortKeyed(&added, names ? NamesBefore : nullptr, &scratch);
  void** orderAt = nullptr;
  if (order != nullptr) {
    order->resize(static_cast<size_t>(count));
    orderAt = order->data();
  }
  // The ordered nodes run from the head to the first appended one.
  MemNode_T* inOrder = head;
  MemNode_T* const inOrderEnd = firstUnordered;
  MemNode_T* last = NONE;
  size_t next = 0;
  auto link = [&](MemNode_T* node) {
    node->prev = last;
    if (last == NONE)
      head = node;
    else
      last->next = node;
    last = node;
    if (orderAt != nullptr)
      *orderAt++ = node->data;
  };
  while (inOrder != inOrderEnd) {
    MemNode_T* sorted = next < added.size() ? static_cast<MemNode_T*>(added[next].element) : NONE;
    if (sorted != NONE && CompareElements(inOrder->data, sorted->data) == -1) {
      link(sorted);
      ++next;
      continue;
    }
    MemNode_T* following = inOrder->next;
    link(inOrder);
    inOrder = following;
  }
  while (next < added.size())
    link(static_cast<MemNode_T*>(added[next++].element));
  last->next = NONE;
  tail = last;
}

void MEM_FP::Delete() {
  if (cursor == NONE)
    return;
  if (cursor->data != NONE) {
    if (ordered && index != nullptr)
      index->Remove(cursor);
    releaseData(key, cursor->data);
    cursor->data = NONE;
  }
  if (!ordered && cursor == firstUnordered) {
    // The nodes before it are in order; when none follows, all are.
    firstUnordered = cursor->next;
    if (firstUnordered == NONE) {
      ordered = true;
      index = nullptr;
    }
  }
  Unlink();
}

void MEM_FP::Clear() {
  // Every node goes, so nothing is relinked and the whole index goes at
  // once rather than entry by entry.
  DropIndex();
  // The slots' own functions run inline, as in Append.
  const bool release = releaseData != ReleaseData;
  const bool ownFree = freeNode == FreeNode;
  MemNode_T* node = head;
  while (node != NONE) {
    MemNode_T* following = node->next;
    if (release && node->data != NONE)
      releaseData(key, node->data);
    if (ownFree)
      PoolFree(node, sizeof(MemNode_T));
    else
      freeNode(node);
    node = following;
  }
  head = NONE;
  tail = NONE;
  cursor = NONE;
  ordered = true;
  index = nullptr;
  count = 0;
}

MemNode_T* MEM_FP::NewNode() {
  MemNode_T* node = static_cast<MemNode_T*>(allocNode(static_cast<int32_t>(sizeof(MemNode_T))));
  node->prev = NONE;
  node->next = NONE;
  node->data = NONE;
  return node;
}

void MEM_FP::LinkAfter(MemNode_T* node) {
  if (cursor == NONE) {
    head = node;
    tail = node;
  } else {
    MemNode_T* successor = cursor->next;
    node->prev = cursor;
    node->next = successor;
    cursor->next = node;
    if (successor != NONE)
      successor->prev = node;
    else
      tail = node;
  }
  cursor = node;
  ++count;
}

void MEM_FP::LinkBefore(MemNode_T* node) {
  if (cursor == NONE) {
    head = node;
    tail = node;
  } else {
    MemNode_T* predecessor = cursor->prev;
    node->next = cursor;
    node->prev = predecessor;
    cursor->prev = node;
    if (predecessor != NONE)
      predecessor->next = node;
    else
      head = node;
  }
  cursor = node;
  ++count;
}

void MEM_FP::Unlink() {
  if (cursor == NONE)
    return;
  MemNode_T* node = cursor;
  MemNode_T* predecessor = node->prev;
  MemNode_T* successor = node->next;
  if (predecessor != NONE)
    predecessor->next = successor;
  else
    head = successor;
  if (successor != NONE)
    successor->prev = predecessor;
  else
    tail = predecessor;
  freeNode(node);
  --count;
  if (successor != NONE)
    cursor = successor;
  else
    cursor = predecessor;
}

}  // namespace velmo
