// Pool: the storage of the many small objects a model is made of (list
// nodes, records, short names). They come from 64 KiB slabs, one free list
// per size class of 8 bytes, so an allocation or a release is a few
// instructions and objects made together lie together in memory. A size
// class returns its slabs to the heap as soon as its last object is
// released, so nothing outlives its owners.
//
// Single-threaded, like the rest of the program.

#ifndef VELMO_POOL_H_
#define VELMO_POOL_H_

#include <cstddef>

namespace velmo {

// The largest allocation the pool serves.
const size_t kPoolMax = 64;

// Storage for `bytes` (1 to kPoolMax) bytes, aligned to 8 bytes (enough
// for pointers and integers, all these objects hold).
void* PoolAlloc(size_t bytes);

// Releases storage that PoolAlloc gave.
void PoolFree(void* storage);

// A base for small records: `new` and `delete` of a derived type use the
// pool. It adds nothing to the record's layout.
struct PoolObject {
  static void* operator new(size_t bytes);
  static void operator delete(void* storage, size_t bytes);
};

}  // namespace velmo

#endif  // VELMO_POOL_H_
