#include "velmo/mem_index.h"

#include <cassert>
#include <vector>

#include "velmo/mem_fp.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

namespace velmo {

struct MemIndex_T::Entry {
  MemNode_T* node;
  Entry* left;   // null at a leaf
  Entry* right;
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

}  // namespace

MemIndex_T::MemIndex_T(Pool_T* storage, bool nameOrdering,
                       int (*comparison)(MemHeader_T*, void*))
    : pool(storage), names(nameOrdering), compare(comparison), root(nullptr) {}

MemIndex_T::~MemIndex_T() {
  Free(root);
}

void MemIndex_T::Free(Entry* entry) {
  // Down the left spine iteratively, so that a degenerate shape cannot
  // exhaust the stack.
  while (entry != nullptr) {
    Free(entry->right);
    Entry* left = entry->left;
    pool->Free(entry, sizeof(Entry));
    entry = left;
  }
}

void MemIndex_T::Build(MemNode_T* head) {
  assert(root == nullptr);
  // Each node joins at the right spine, below the last spine entry of
  // higher priority; `spine` holds that spine from the root down.
  std::vector<Entry*> spine;
  for (MemNode_T* at = head; at != NONE; at = at->next) {
    Entry* entry = static_cast<Entry*>(pool->Alloc(sizeof(Entry)));
    entry->node = at;
    entry->right = nullptr;
    entry->left = nullptr;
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
    int r = compare(key, at->node->data);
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
  Entry* entry = static_cast<Entry*>(pool->Alloc(sizeof(Entry)));
  entry->node = node;
  entry->left = nullptr;
  entry->right = nullptr;
  root = AddAt(root, entry, key);
}

// Adds `entry` below `at` as a leaf at its place, then rotates it up while
// its priority is the higher; returns the subtree's new root.
MemIndex_T::Entry* MemIndex_T::AddAt(Entry* at, Entry* entry, MemHeader_T* key) {
  if (at == nullptr)
    return entry;
  if (compare(key, at->node->data) == 1) {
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
    key.name = NameOf(node->data)->Get();
  else
    key.number = *static_cast<int32_t*>(node->data);
  bool removed = false;
  root = RemoveAt(root, node, &key, &removed);
  assert(removed);
}

MemIndex_T::Entry* MemIndex_T::RemoveAt(Entry* at, MemNode_T* node, MemHeader_T* key,
                                         bool* removed) {
  if (at == nullptr)
    return nullptr;
  if (at->node == node) {
    Entry* joined = Join(at->left, at->right);
    pool->Free(at, sizeof(Entry));
    *removed = true;
    return joined;
  }
  if (compare(key, at->node->data) == 1)
    at->right = RemoveAt(at->right, node, key, removed);
  else
    at->left = RemoveAt(at->left, node, key, removed);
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
