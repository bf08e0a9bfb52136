#include "velmo/mem_fp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "velmo/keyed_sort.h"
#include "velmo/mem_index.h"
#include "velmo/name_sort.h"
#include "velmo/none.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

namespace {

// The functions every constructor puts in the storage and element slots.
// Nodes are small and many: they come from the pool the key names.
void* AllocNode(MemHeader_T* key, int32_t bytes) {
  return key->pool->Alloc(static_cast<size_t>(bytes));
}

void FreeNode(MemHeader_T* key, void* storage) {
  if (storage != NONE)
    key->pool->Free(storage, sizeof(MemNode_T));
}

void* TakeData(MemHeader_T* key) {
  return key->data;
}

void ReleaseData(MemHeader_T*, void*) {}

// Whether element `a` comes before element `b` by name.
bool ElementNamesBefore(const void* a, const void* b) {
  return CompareNames(NameOf(a)->Get(), NameOf(b)->Get()) < 0;
}

}  // namespace

// Measured with bench/list_bench (random searches of board-like names): a
// walk from the cursor is the cheaper up to 4 to 8 nodes, the index beyond.
const int32_t MEM_FP::kIndexThreshold = 8;

MemHeader_T::MemHeader_T() : MemHeader_T(&sharedPool) {}

MemHeader_T::MemHeader_T(Pool_T* storage) : data(NONE), name(nullptr), number(0), pool(storage) {}

int CompareName(MemHeader_T* key, void* element) {
  const int order = CompareNames(NameOf(element)->Get(), key->name);
  return order == 0 ? 0 : (order < 0 ? 1 : -1);
}

int CompareNumber(MemHeader_T* key, void* element) {
  int32_t number = *static_cast<int32_t*>(element);
  if (key->number == number)
    return 0;
  return key->number > number ? 1 : -1;
}

void* MEM_FP::operator new(size_t bytes) {
  return PoolAlloc(bytes);
}

void MEM_FP::operator delete(void* storage, size_t bytes) {
  if (storage != nullptr)
    PoolFree(storage, bytes);
}

namespace {

const MemSlots_T kNameSlots = {AllocNode, FreeNode, CompareName, TakeData, ReleaseData};
const MemSlots_T kNumberSlots = {AllocNode, FreeNode, CompareNumber, TakeData, ReleaseData};

}  // namespace

// A list is made for every module and every batch: one pointer to the
// slots of its ordering keeps it seven words.
static_assert(sizeof(MEM_FP) <= 56, "a list is seven words");

MEM_FP::MEM_FP(MemHeader_T* listKey) {
  Init(listKey, true, &kNameSlots);
}

MEM_FP::MEM_FP(MemHeader_T* listKey, int32_t) {
  Init(listKey, false, &kNumberSlots);
}

void MEM_FP::Init(MemHeader_T* listKey, bool nameOrdering, const MemSlots_T* orderingSlots) {
  head = NONE;
  tail = NONE;
  cursor = NONE;
  key = listKey;
  slots = orderingSlots;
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
    int r = slots->compare(key, cursor->data);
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
    index = New<MemIndex_T>(*key->pool, key->pool, names, slots->compare);
    index->Build(head);
  }
  return true;
}

void MEM_FP::DropIndex() {
  if (ordered) {
    if (index != nullptr)
      velmo::Delete(*key->pool, index);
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
  int r = slots->compare(key, cursor->data);
  if (r == 0)
    return 0;
  // The key's place is often next to the cursor (a Find, then an Insert of
  // the same key; names arriving in order): look there before searching.
  MemNode_T* neighbour = r == 1 ? cursor->next : cursor->prev;
  if (neighbour == NONE)
    return r;
  int s = slots->compare(key, neighbour->data);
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
  void* element = slots->takeData(key);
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
  void* element = slots->takeData(key);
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

void MEM_FP::Sort(std::vector<void*>* order) {
  if (!ordered) {
    SortAppended(order);
    ordered = true;
    index = nullptr;
    return;
  }
  if (order != nullptr) {
    order->clear();
    for (MemNode_T* at = head; at != NONE; at = at->next)
      order->push_back(at->data);
  }
}

// The key that orders an element: its name's prefix, or its number with the
// sign bit flipped (so that unsigned order is signed order).
uint64_t MEM_FP::KeyOf(void* element) const {
  if (names)
    return NameOf(element)->Padded().Prefix();
  return static_cast<uint32_t>(*static_cast<int32_t*>(element)) ^ 0x80000000u;
}

namespace {

// The room of every list's sort: lists are sorted one at a time.
NameSort_T& SortRoom() {
  static NameSort_T room;
  return room;
}

}  // namespace

// The elements appended since the list was last in order are sorted apart
// (by name, or by number), then merged with the ordered ones.
void MEM_FP::SortAppended(std::vector<void*>* order) {
  NameSort_T& room = SortRoom();
  Keyed_T* added = room.Items(static_cast<size_t>(count));
  size_t appended = 0;
  for (MemNode_T* at = firstUnordered; at != NONE; at = at->next)
    added[appended++] = Keyed_T{KeyOf(at->data), at->data};
  const Keyed_T* sorted;
  if (names) {
    sorted = room.Sort(appended);
  } else {
    // Numbers are keys of their own: no two elements share one.
    std::sort(added, added + appended,
              [](const Keyed_T& a, const Keyed_T& b) { return a.key < b.key; });
    sorted = added;
  }
  Merge(sorted, appended, order);
}

// Merges the sorted appended elements with the ordered ones (from the head
// to the first appended node) from the back: the nodes stay where they are
// and take the elements in order, the largest into the tail. A node is
// written only once its element has been read, so no element is lost.
// `order`, if given, receives every element in the new order.
void MEM_FP::Merge(const Keyed_T* sorted, size_t sortedCount, std::vector<void*>* order) {
  bool (*before)(const void*, const void*) = names ? ElementNamesBefore : nullptr;
  MemNode_T* inOrder = firstUnordered->prev;  // the largest ordered one left
  MemNode_T* write = tail;
  size_t next = sortedCount;
  while (next > 0) {
    if (inOrder != NONE &&
        KeyedBefore(sorted[next - 1], Keyed_T{KeyOf(inOrder->data), inOrder->data}, before)) {
      write->data = inOrder->data;
      inOrder = inOrder->prev;
    } else {
      write->data = sorted[--next].element;
    }
    write = write->prev;
  }
  if (order != nullptr) {
    order->resize(static_cast<size_t>(count));
    void** orderAt = order->data();
    for (MemNode_T* at = head; at != NONE; at = at->next)
      *orderAt++ = at->data;
  }
  assert(InStrictOrder());
}

// Whether every element comes before the next (no two are equal).
bool MEM_FP::InStrictOrder() const {
  for (MemNode_T* at = head; at != NONE && at->next != NONE; at = at->next) {
    if (!Before(at->data, at->next->data))
      return false;
  }
  return true;
}

// Whether element `a` comes before element `b` in the list's ordering.
bool MEM_FP::Before(void* a, void* b) const {
  bool (*before)(const void*, const void*) = names ? ElementNamesBefore : nullptr;
  return KeyedBefore(Keyed_T{KeyOf(a), a}, Keyed_T{KeyOf(b), b}, before);
}

void MEM_FP::Delete() {
  if (cursor == NONE)
    return;
  if (cursor->data != NONE) {
    if (ordered && index != nullptr)
      index->Remove(cursor);
    slots->releaseData(key, cursor->data);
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
  // The slots' work done directly, as in Append: the element slot releases
  // nothing, the storage slot gives the node back to the pool.
  MemNode_T* node = head;
  while (node != NONE) {
    MemNode_T* following = node->next;
    key->pool->Free(node, sizeof(MemNode_T));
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
  MemNode_T* node =
      static_cast<MemNode_T*>(slots->allocNode(key, static_cast<int32_t>(sizeof(MemNode_T))));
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
  slots->freeNode(key, node);
  --count;
  if (successor != NONE)
    cursor = successor;
  else
    cursor = predecessor;
}

}  // namespace velmo
