// Pool: the storage of the many small objects a model is made of (list
// nodes, records, short names, the lists themselves). New objects of every
// size are cut one after another from the newest slab (256 KiB at first,
// then 2 MiB slabs that the system may back with huge pages), so the
// objects made together (a port, its name and its list node) lie together
// in memory and a later walk of them touches few cache lines. A released
// object goes to the free list of its size class (8-byte steps) and is
// handed out again from there. The pool returns its slabs to the heap as
// soon as its last object is released, so nothing outlives its owners.
//
// Taking and giving back an object are inline: a bump of a pointer or a
// step of a free list. Single-threaded, like the rest of the program.

#ifndef VELMO_POOL_H_
#define VELMO_POOL_H_

#include <cassert>
#include <cstddef>
#include <new>

namespace velmo {

// The largest allocation the pool serves.
const size_t kPoolMax = 128;

namespace pool_detail {

const size_t kGrain = 8;  // object alignment and size-class step

struct FreeBlock {
  FreeBlock* next;
};

struct State {
  char* bump;     // next never-used byte of the newest slab (null, as
  char* bumpEnd;  // bumpEnd, while the pool holds no slab)
  FreeBlock* freeBlocks[kPoolMax / kGrain];
  size_t live;    // objects handed out and not yet released
};
extern State state;

// REQUIRES: bytes >= 1.
inline size_t ClassOf(size_t bytes) {
  assert(bytes >= 1);
  return (bytes - 1) / kGrain;
}

// A new slab, and an object of `objectSize` bytes from it.
void* AllocFromNewSlab(size_t objectSize);
// Gives every slab back to the heap.
void ReleaseSlabs();

}  // namespace pool_detail

// Storage for `bytes` (1 to kPoolMax) bytes, aligned to 8 bytes (enough
// for pointers and integers, all these objects hold). REQUIRES: 1 <= bytes
// <= kPoolMax.
inline void* PoolAlloc(size_t bytes) {
  assert(bytes >= 1 && bytes <= kPoolMax);
#if defined(TAVRIN_SANITIZED)
  // Under the sanitizers every object gets storage of its own, so that a
  // use after release or a leak is caught at the object, not hidden in a
  // slab.
  return ::operator new(bytes);
#else
  using namespace pool_detail;
  size_t index = ClassOf(bytes);
  ++state.live;
  if (FreeBlock* block = state.freeBlocks[index]) {
    state.freeBlocks[index] = block->next;
    return block;
  }
  size_t objectSize = (index + 1) * kGrain;
  if (objectSize <= static_cast<size_t>(state.bumpEnd - state.bump)) {
    void* object = state.bump;
    state.bump += objectSize;
    return object;
  }
  return AllocFromNewSlab(objectSize);
#endif
}

// Releases storage that PoolAlloc gave for `bytes` bytes. REQUIRES: the
// same `bytes`.
inline void PoolFree(void* storage, size_t bytes) {
#if defined(TAVRIN_SANITIZED)
  // A sized release, where the compiler has one: the address sanitizer
  // checks that the size is the one the storage was taken for.
#if defined(__cpp_sized_deallocation)
  ::operator delete(storage, bytes);
#else
  (void)bytes;
  ::operator delete(storage);
#endif
#else
  using namespace pool_detail;
  FreeBlock* block = static_cast<FreeBlock*>(storage);
  size_t index = ClassOf(bytes);
  block->next = state.freeBlocks[index];
  state.freeBlocks[index] = block;
  if (--state.live == 0)
    ReleaseSlabs();
#endif
}

// A base for small records: `new` and `delete` of a derived type use the
// pool. It adds nothing to the record's layout.
struct PoolObject {
  static void* operator new(size_t bytes) {
    // A derived type is never empty, so `bytes` is at least 1.
    return bytes <= kPoolMax ? PoolAlloc(bytes) : ::operator new(bytes);
  }
  static void operator delete(void* storage, size_t bytes) {
    if (storage == nullptr)
      return;
    if (bytes <= kPoolMax)
      PoolFree(storage, bytes);
    else
      ::operator delete(storage);
  }
};

}  // namespace velmo

#endif  // VELMO_POOL_H_
