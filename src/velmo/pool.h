// Pool_T: the storage of the many small objects a model is made of (list
// nodes, records, names, the lists themselves). New objects of every size
// are cut one after another from the newest slab (256 KiB at first, then
// 2 MiB slabs that the system may back with huge pages), so the objects
// made together (a port, its name and its list node) lie together in
// memory and a later walk of them touches few cache lines. A released
// object goes to the free list of its size class (8-byte steps) and is
// handed out again from there. The few objects larger than kPoolMax (a
// long name's text) are blocks of their own that the pool keeps.
//
// An owner that holds a pool of its own (the netlist model) releases its
// objects in bulk: the pool's destructor gives back every slab and block,
// and with them every object still taken from it, without a walk of them.
// Every pool also gives its slabs back as soon as its last object is
// released, so nothing outlives its owners. The shared pool (PoolAlloc,
// PoolObject) serves the objects of no such owner.
//
// Under the sanitizers (TAVRIN_SANITIZED) every object gets storage of its
// own from the heap, so that a use after release or a leak is caught at the
// object, not hidden in a slab; such a pool releases nothing in bulk, and
// its owner releases each object (kReleasesInBulk is false).
//
// Taking and giving back an object are inline: a bump of a pointer or a
// step of a free list. Single-threaded, like the rest of the program.

#ifndef VELMO_POOL_H_
#define VELMO_POOL_H_

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "velmo/large_alloc.h"

namespace velmo {

// The largest allocation a pool serves from its slabs.
const size_t kPoolMax = 128;

class Pool_T {
 public:
  // An empty pool: it takes no storage until its first object.
  constexpr Pool_T() : bump(nullptr), bumpEnd(nullptr), freeBlocks{}, live(0), slabs(nullptr),
                       slabCount(0), blocks(nullptr) {}
  // Gives back every slab and block, and with them every object still
  // taken from the pool.
  ~Pool_T() { ReleaseAll(); }

  Pool_T(const Pool_T&) = delete;
  Pool_T& operator=(const Pool_T&) = delete;

  // Whether the destructor releases the objects still taken; false under
  // the sanitizers, where each object's owner releases it.
#if defined(TAVRIN_SANITIZED)
  static constexpr bool kReleasesInBulk = false;
#else
  static constexpr bool kReleasesInBulk = true;
#endif

  // Storage for `bytes` (1 to kPoolMax) bytes, aligned to 8 bytes (enough
  // for pointers and integers, all these objects hold). REQUIRES: 1 <=
  // bytes <= kPoolMax.
  void* Alloc(size_t bytes) {
    assert(bytes >= 1 && bytes <= kPoolMax);
#if defined(TAVRIN_SANITIZED)
    return ::operator new(bytes);
#else
    const size_t index = ClassOf(bytes);
    ++live;
    if (FreeBlock* block = freeBlocks[index]) {
      freeBlocks[index] = block->next;
      return block;
    }
    const size_t objectSize = (index + 1) * kGrain;
    if (objectSize <= static_cast<size_t>(bumpEnd - bump)) {
      void* object = bump;
      bump += objectSize;
      return object;
    }
    return AllocFromNewSlab(objectSize);
#endif
  }

  // Gives back storage that Alloc gave for `bytes` bytes. REQUIRES: the
  // same `bytes`, and the storage is this pool's.
  void Free(void* storage, size_t bytes) {
#if defined(TAVRIN_SANITIZED)
    HeapFree(storage, bytes);
#else
    assert(live > 0);
    FreeBlock* block = static_cast<FreeBlock*>(storage);
    const size_t index = ClassOf(bytes);
    block->next = freeBlocks[index];
    freeBlocks[index] = block;
    if (--live == 0)
      ReleaseAll();
#endif
  }

  // Storage for `bytes` bytes of any size (a block of its own), aligned for
  // any object, for what is larger than kPoolMax.
  void* AllocLarge(size_t bytes);
  // Gives back storage that AllocLarge gave. REQUIRES: it is this pool's.
  void FreeLarge(void* storage);

  // The objects taken and not yet given back (0 under the sanitizers).
  size_t Live() const { return live; }
  // Whether the pool holds any slab or block.
  bool HoldsStorage() const { return slabs != nullptr || blocks != nullptr; }

 private:
  static const size_t kGrain = 8;  // object alignment and size-class step

  struct FreeBlock {
    FreeBlock* next;
  };
  struct Slab;
  struct Block;

  // REQUIRES: bytes >= 1.
  static size_t ClassOf(size_t bytes) {
    assert(bytes >= 1);
    return (bytes - 1) / kGrain;
  }

  // A new slab, and an object of `objectSize` bytes from it.
  void* AllocFromNewSlab(size_t objectSize);
  // Gives every slab and block back to the heap.
  void ReleaseAll();

  char* bump;     // next never-used byte of the newest slab (null, as
  char* bumpEnd;  // bumpEnd, while the pool holds no slab)
  FreeBlock* freeBlocks[kPoolMax / kGrain];
  size_t live;    // objects taken and not yet given back
  Slab* slabs;    // newest first
  size_t slabCount;
  Block* blocks;  // the large ones, newest first
};

// The pool of the objects that belong to no owner's pool.
extern Pool_T sharedPool;

// A new T in `pool`, default-initialized as `new T` makes it (a record's
// fields are for its maker to set). REQUIRES: T is at most kPoolMax bytes.
template <typename T>
T* New(Pool_T& pool) {
  static_assert(sizeof(T) <= kPoolMax, "a pool's objects are small");
  return ::new (pool.Alloc(sizeof(T))) T;
}

// A new T(args...) in `pool`. REQUIRES: T is at most kPoolMax bytes.
template <typename T, typename Arg, typename... Args>
T* New(Pool_T& pool, Arg&& arg, Args&&... args) {
  static_assert(sizeof(T) <= kPoolMax, "a pool's objects are small");
  return ::new (pool.Alloc(sizeof(T))) T(std::forward<Arg>(arg), std::forward<Args>(args)...);
}

// Destroys `object`, which New made in `pool`, and gives its storage back.
// REQUIRES: `object` is that T itself (none of these types is polymorphic).
template <typename T>
void Delete(Pool_T& pool, T* object) {
  static_assert(!std::is_polymorphic<T>::value, "the size given back is the object's own");
  assert(object != nullptr);
  object->~T();
  pool.Free(object, sizeof(T));
}

// Storage of the shared pool for `bytes` (1 to kPoolMax) bytes, aligned to
// 8 bytes. REQUIRES: 1 <= bytes <= kPoolMax.
inline void* PoolAlloc(size_t bytes) {
  return sharedPool.Alloc(bytes);
}

// Releases storage that PoolAlloc gave for `bytes` bytes. REQUIRES: the
// same `bytes`.
inline void PoolFree(void* storage, size_t bytes) {
  sharedPool.Free(storage, bytes);
}

// A base for small records of no owner's pool: `new` and `delete` of a
// derived type use the shared pool. It adds nothing to the record's layout.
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
