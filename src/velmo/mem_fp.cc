#include "velmo/mem_fp.h"

#include <cstddef>
#include <new>

#include "velmo/none.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

// A list that keeps an index gives each of its nodes an entry in it: a treap
// ordered like the list (in-order = list order) and heap-ordered by a
// pseudo-random priority, so its depth is O(log n) whatever the order of
// insertion. The entries live beside the nodes, so that the many short
// lists that never reach the index size carry nothing for it. Only the index's own links use
// null; the list links keep NONE.
//
// For the name ordering each entry also keeps the first eight bytes of its
// element's name, so that most steps of a search compare two integers and
// touch no element; only equal prefixes fall back to the full comparison.
struct MemIndexNode_T {
  MemNode_T* node;
  MemIndexNode_T* left;
  MemIndexNode_T* right;
  MemIndexNode_T* parent;
  uint64_t prefix;
};

// The storage of every node: the links the callers see, then its entry in
// the index (null while the list keeps none).
struct MemListNode_T {
  MemNode_T node;
  MemIndexNode_T* entry;
};

namespace {

// Nodes are small and many: they come from the pool.
void* AllocNode(int32_t bytes) {
  return PoolAlloc(static_cast<size_t>(bytes));
}

void FreeNode(void* storage) {
  if (storage != NONE)
    PoolFree(storage, sizeof(MemListNode_T));
}

void* TakeData(MemHeader_T* key) {
  return key->data;
}

void ReleaseData(MemHeader_T*, void*) {}

// An entry's priority in the treap: its address, mixed (a bijection, so no
// two entries tie). It is random enough for the treap's balance, costs no
// storage and cannot be steered by the input.
inline uint64_t Priority(const MemIndexNode_T* entry) {
  uint64_t x = reinterpret_cast<uintptr_t>(entry);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9u;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

MemIndexNode_T*& EntryOf(MemNode_T* node) {
  return reinterpret_cast<MemListNode_T*>(node)->entry;
}

MemIndexNode_T* NewEntry(MemNode_T* node) {
  MemIndexNode_T* entry = static_cast<MemIndexNode_T*>(PoolAlloc(sizeof(MemIndexNode_T)));
  entry->node = node;
  EntryOf(node) = entry;
  return entry;
}

void FreeEntry(MemNode_T* node) {
  MemIndexNode_T*& entry = EntryOf(node);
  if (entry != nullptr)
    PoolFree(entry, sizeof(MemIndexNode_T));
  entry = nullptr;
}

}  // namespace

// Measured with bench/list_bench (random searches of board-like names): a
// walk from the cursor is the cheaper up to 4 to 8 nodes, the index beyond.
const int32_t MEM_FP::kIndexThreshold = 8;

MemHeader_T::MemHeader_T() : data(NONE), name(nullptr), number(0) {}

namespace {

inline int NameOrder(MemHeader_T* key, void* element) {
  const sChar* nameOf = *static_cast<sChar**>(element);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(nameOf->Get());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(key->name);
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  if (*a == *b)
    return 0;
  return *a < *b ? 1 : -1;
}

inline uint64_t ElementPrefix(void* element) {
  return NamePrefix((*static_cast<sChar**>(element))->Get());
}

// The first node of the index whose element is not below the key (null when
// there is none); `equal` tells whether it matches the key. `order` gives
// the key's place against a node, as the comparison slot does.
template <typename Order>
MemIndexNode_T* LowerBoundOf(MemIndexNode_T* node, Order order, bool* equal) {
  MemIndexNode_T* found = nullptr;
  while (node != nullptr) {
    int r = order(node);
    if (r == 0) {
      *equal = true;
      return node;
    }
    if (r == 1) {
      node = node->right;
    } else {
      found = node;
      node = node->left;
    }
  }
  *equal = false;
  return found;
}

}  // namespace

int CompareName(MemHeader_T* key, void* element) {
  return NameOrder(key, element);
}

int CompareNumber(MemHeader_T* key, void* element) {
  int32_t number = *static_cast<int32_t*>(element);
  if (key->number == number)
    return 0;
  return key->number > number ? 1 : -1;
}

static_assert(sizeof(MemIndexNode_T) <= kPoolMax, "index entries come from the pool");
static_assert(sizeof(MEM_FP) <= kPoolMax, "lists come from the pool");

void* MEM_FP::operator new(size_t bytes) {
  return PoolAlloc(bytes);
}

void MEM_FP::operator delete(void* storage, size_t bytes) {
  if (storage != nullptr)
    PoolFree(storage, bytes);
}

MEM_FP::MEM_FP(MemHeader_T* listKey) {
  Init(listKey);
  compare = CompareName;
}

MEM_FP::MEM_FP(MemHeader_T* listKey, int32_t) {
  Init(listKey);
  compare = CompareNumber;
}

void MEM_FP::Init(MemHeader_T* listKey) {
  head = NONE;
  tail = NONE;
  cursor = NONE;
  key = listKey;
  allocNode = AllocNode;
  freeNode = FreeNode;
  takeData = TakeData;
  releaseData = ReleaseData;
  count = 0;
  indexThreshold = kIndexThreshold;
  appended = false;
  indexed = false;
  root = nullptr;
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

// True when Find may search the index: the list is filled through Insert
// only and long enough. The index is built the first time this holds.
bool MEM_FP::UseIndex() {
  if (appended || count < indexThreshold)
    return false;
  if (!indexed)
    BuildIndex();
  return true;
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
  MemIndexNode_T* found = LowerBound(&equal);
  MemNode_T* atOrAfter = found == nullptr ? nullptr : found->node;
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

// The first node whose element is not below the key (null when there is
// none); `equal` tells whether it matches the key. The name ordering, by
// far the most used, is compared inline.
MemIndexNode_T* MEM_FP::LowerBound(bool* equal) {
  if (compare == CompareName) {
    // Where the prefixes differ they decide, and no element is touched.
    uint64_t wanted = NamePrefix(key->name);
    MemHeader_T* searched = key;
    return LowerBoundOf(root, [wanted, searched](MemIndexNode_T* entry) {
      if (entry->prefix != wanted)
        return entry->prefix < wanted ? 1 : -1;
      return NameOrder(searched, entry->node->data);
    }, equal);
  }
  return LowerBoundOf(root, [this](MemIndexNode_T* entry) {
    return compare(key, entry->node->data);
  }, equal);
}

void* MEM_FP::Insert() {
  int r = Find();
  if (r == 0)
    return Data();
  void* element = takeData(key);
  MemNode_T* node = NewNode(static_cast<int32_t>(sizeof(MemListNode_T)));
  node->data = element;
  MemNode_T* neighbour = cursor;
  if (r == 1)
    LinkAfter(node);
  else
    LinkBefore(node);
  if (indexed)
    IndexInsert(NewEntry(node), neighbour == NONE ? 0 : r);
  return element;
}

void* MEM_FP::Append() {
  void* element = takeData(key);
  MemNode_T* node = NewNode(static_cast<int32_t>(sizeof(MemListNode_T)));
  node->data = element;
  cursor = tail;
  LinkAfter(node);
  // An appended list is never searched: it keeps no index.
  appended = true;
  DropIndex();
  return element;
}

void MEM_FP::Delete() {
  if (cursor == NONE)
    return;
  if (cursor->data != NONE) {
    releaseData(key, cursor->data);
    cursor->data = NONE;
  }
  if (indexed) {
    IndexRemove(EntryOf(cursor));
    FreeEntry(cursor);
  }
  Unlink();
}

void MEM_FP::Clear() {
  // Every node goes, so nothing is relinked and the whole index goes at
  // once rather than entry by entry.
  bool hadIndex = indexed;
  indexed = false;
  root = nullptr;
  MemNode_T* node = head;
  while (node != NONE) {
    MemNode_T* following = node->next;
    if (node->data != NONE)
      releaseData(key, node->data);
    if (hadIndex)
      FreeEntry(node);
    freeNode(node);
    node = following;
  }
  head = NONE;
  tail = NONE;
  cursor = NONE;
  count = 0;
  appended = false;
}

MemNode_T* MEM_FP::NewNode(int32_t bytes) {
  MemNode_T* node = static_cast<MemNode_T*>(allocNode(bytes));
  EntryOf(node) = nullptr;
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

namespace {

// Appends, in order, the nodes of the index's entries no deeper than
// `depth`, while there is room.
void EntriesInOrder(const MemIndexNode_T* entry, int depth, MemNode_T** nodes, int32_t most,
                    int32_t* stored) {
  if (entry == nullptr || depth < 0)
    return;
  EntriesInOrder(entry->left, depth - 1, nodes, most, stored);
  if (*stored < most && entry->node != nodes[*stored - 1])
    nodes[(*stored)++] = entry->node;
  EntriesInOrder(entry->right, depth - 1, nodes, most, stored);
}

}  // namespace

int32_t MEM_FP::Milestones(MemNode_T** nodes, int32_t most) const {
  if (head == NONE || most <= 0)
    return 0;
  nodes[0] = head;
  int32_t stored = 1;
  if (!indexed)
    return stored;
  // The top levels of the treap split the list into stretches of about
  // the same length. A depth d holds at most 2^(d+1) - 1 entries.
  int depth = -1;
  while (depth < 30 && (int64_t{2} << (depth + 1)) - 1 <= most - 1)
    ++depth;
  EntriesInOrder(root, depth, nodes, most, &stored);
  return stored;
}

// Frees every entry of the index, if there is one.
void MEM_FP::DropIndex() {
  if (indexed) {
    for (MemNode_T* at = head; at != NONE; at = at->next)
      FreeEntry(at);
  }
  indexed = false;
  root = nullptr;
}

// Builds the treap of the whole (ordered) list in one pass: each node joins
// at the right spine, below the last spine node of higher priority.
void MEM_FP::BuildIndex() {
  root = nullptr;
  MemIndexNode_T* rightmost = nullptr;
  for (MemNode_T* at = head; at != NONE; at = at->next) {
    MemIndexNode_T* node = NewEntry(at);
    node->prefix = compare == CompareName ? ElementPrefix(at->data) : 0;
    node->right = nullptr;
    MemIndexNode_T* above = rightmost;
    MemIndexNode_T* below = nullptr;
    while (above != nullptr && Priority(above) < Priority(node)) {
      below = above;
      above = above->parent;
    }
    node->left = below;
    if (below != nullptr)
      below->parent = node;
    node->parent = above;
    if (above != nullptr)
      above->right = node;
    else
      root = node;
    rightmost = node;
  }
  indexed = true;
}

// Adds a node just linked into the list next to the former cursor: right
// after it (`side` 1) or right before it (-1); 0 when the list was empty.
void MEM_FP::IndexInsert(MemIndexNode_T* node, int side) {
  node->prefix = compare == CompareName ? ElementPrefix(node->node->data) : 0;
  node->left = nullptr;
  node->right = nullptr;
  node->parent = nullptr;
  if (side == 0) {
    root = node;
    return;
  }
  // The new in-order neighbour hangs at the neighbour's empty side, or at
  // the nearest empty side within its subtree on that side.
  MemIndexNode_T* at = EntryOf(side == 1 ? node->node->prev : node->node->next);
  if (side == 1) {
    if (at->right == nullptr) {
      at->right = node;
    } else {
      at = at->right;
      while (at->left != nullptr)
        at = at->left;
      at->left = node;
    }
  } else {
    if (at->left == nullptr) {
      at->left = node;
    } else {
      at = at->left;
      while (at->right != nullptr)
        at = at->right;
      at->right = node;
    }
  }
  node->parent = at;
  while (node->parent != nullptr && Priority(node->parent) < Priority(node))
    Rotate(node);
}

void MEM_FP::IndexRemove(MemIndexNode_T* node) {
  // Rotate the node down until it has at most one child, then splice it out.
  while (node->left != nullptr && node->right != nullptr) {
    if (Priority(node->left) > Priority(node->right))
      Rotate(node->left);
    else
      Rotate(node->right);
  }
  MemIndexNode_T* child = node->left != nullptr ? node->left : node->right;
  MemIndexNode_T* parent = node->parent;
  if (child != nullptr)
    child->parent = parent;
  if (parent == nullptr)
    root = child;
  else if (parent->left == node)
    parent->left = child;
  else
    parent->right = child;
}

// Moves `node` one level up, above its parent, keeping the in-order.
void MEM_FP::Rotate(MemIndexNode_T* node) {
  MemIndexNode_T* parent = node->parent;
  MemIndexNode_T* grand = parent->parent;
  if (parent->left == node) {
    parent->left = node->right;
    if (node->right != nullptr)
      node->right->parent = parent;
    node->right = parent;
  } else {
    parent->right = node->left;
    if (node->left != nullptr)
      node->left->parent = parent;
    node->left = parent;
  }
  parent->parent = node;
  node->parent = grand;
  if (grand == nullptr)
    root = node;
  else if (grand->left == parent)
    grand->left = node;
  else
    grand->right = node;
}

}  // namespace velmo
