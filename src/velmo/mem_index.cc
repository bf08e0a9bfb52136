#include "velmo/mem_index.h"

#include <vector>

#include "velmo/mem_fp.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

struct MemIndex_T::Entry {
  MemNode_T* node;
  Entry* left;   // null at a leaf
  Entry* right;
  uint64_t prefix;  // the element's NamePrefix (name ordering only)
};

namespace {

// An entry's priority: its address, mixed (a bijection, so no two entries
// tie). Random enough for the balance, free of storage, and out of the
// input's reach.
uint64_t Priority(const void* entry) {
  uint64_t x = reinterpret_cast<uintptr_t>(entry);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9u;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

const char* NameOf(const void* element) {
  return (*static_cast<sChar* const*>(element))->Get();
}

}  // namespace

MemIndex_T::MemIndex_T(bool nameOrdering, int (*comparison)(MemHeader_T*, void*))
    : names(nameOrdering), compare(comparison), root(nullptr) {}

MemIndex_T::~MemIndex_T() {
  Free(root);
}

void MemIndex_T::Free(Entry* entry) {
  // Down the left spine iteratively, so that a degenerate shape cannot
  // exhaust the stack.
  while (entry != nullptr) {
    Free(entry->right);
    Entry* left = entry->left;
    PoolFree(entry, sizeof(Entry));
    entry = left;
  }
}

// The key's place against the entry, as the comparison slot gives it: 0 a
// match, 1 the key after the entry, -1 before it. Where the prefixes of two
// names differ they decide, and no element is touched.
int MemIndex_T::Order(MemHeader_T* key, const Entry* entry) const {
  if (names) {
    uint64_t wanted = NamePrefix(key->name);
    if (entry->prefix != wanted)
      return entry->prefix < wanted ? 1 : -1;
  }
  return compare(key, entry->node->data);
}

void MemIndex_T::Build(MemNode_T* head) {
  // Each node joins at the right spine, below the last spine entry of
  // higher priority; `spine` holds that spine from the root down.
  std::vector<Entry*> spine;
  for (MemNode_T* at = head; at != NONE; at = at->next) {
    Entry* entry = static_cast<Entry*>(PoolAlloc(sizeof(Entry)));
    entry->node = at;
    entry->right = nullptr;
    entry->left = nullptr;
    entry->prefix = names ? PaddedPrefix(NameOf(at->data)) : 0;
    while (!spine.empty() && Priority(spine.back()) < Priority(entry)) {
      entry->left = spine.back();
      spine.pop_back();
    }
    if (!spine.empty())
      spine.back()->right = entry;
    spine.push_back(entry);
  }
  root = spine.empty() ? nullptr : spine.front();
}

MemNode_T* MemIndex_T::LowerBound(MemHeader_T* key, bool* equal) const {
  Entry* found = nullptr;
  for (Entry* at = root; at != nullptr;) {
    int r = Order(key, at);
    if (r == 0) {
      *equal = true;
      return at->node;
    }
    if (r == 1) {
      at = at->right;
    } else {
      found = at;
      at = at->left;
    }
  }
  *equal = false;
  return found == nullptr ? nullptr : found->node;
}

void MemIndex_T::Add(MemHeader_T* key, MemNode_T* node) {
  Entry* entry = static_cast<Entry*>(PoolAlloc(sizeof(Entry)));
  entry->node = node;
  entry->left = nullptr;
  entry->right = nullptr;
  entry->prefix = names ? NamePrefix(key->name) : 0;
  root = AddAt(root, entry, key);
}

// Adds `entry` below `at` as a leaf at its place, then rotates it up while
// its priority is the higher; returns the subtree's new root.
MemIndex_T::Entry* MemIndex_T::AddAt(Entry* at, Entry* entry, MemHeader_T* key) {
  if (at == nullptr)
    return entry;
  if (Order(key, at) == 1) {
    at->right = AddAt(at->right, entry, key);
    if (Priority(at->right) > Priority(at)) {
      Entry* up = at->right;
      at->right = up->left;
      up->left = at;
      return up;
    }
  } else {
    at->left = AddAt(at->left, entry, key);
    if (Priority(at->left) > Priority(at)) {
      Entry* up = at->left;
      at->left = up->right;
      up->right = at;
      return up;
    }
  }
  return at;
}

void MemIndex_T::Remove(MemNode_T* node) {
  // Found by the element's own key: the elements of an ordered list are
  // all different.
  MemHeader_T key;
  if (names)
    key.name = NameOf(node->data);
  else
    key.number = *static_cast<int32_t*>(node->data);
  root = RemoveAt(root, node, &key);
}

MemIndex_T::Entry* MemIndex_T::RemoveAt(Entry* at, MemNode_T* node, MemHeader_T* key) {
  if (at == nullptr)
    return nullptr;
  if (at->node == node) {
    Entry* joined = Join(at->left, at->right);
    PoolFree(at, sizeof(Entry));
    return joined;
  }
  if (Order(key, at) == 1)
    at->right = RemoveAt(at->right, node, key);
  else
    at->left = RemoveAt(at->left, node, key);
  return at;
}

// The two subtrees of a removed entry as one, the higher priority on top.
MemIndex_T::Entry* MemIndex_T::Join(Entry* left, Entry* right) {
  if (left == nullptr)
    return right;
  if (right == nullptr)
    return left;
  if (Priority(left) > Priority(right)) {
    left->right = Join(left->right, right);
    return left;
  }
  right->left = Join(left, right->left);
  return right;
}

}  // namespace velmo
