// Pool: the storage of the many small objects a model is made of (list
// nodes, records, short names, the lists themselves). New objects of every
// size are cut one after another from 256 KiB slabs, so the objects made
// together (a port, its name and its list node) lie together in memory and
// a later walk of them touches few cache lines. A released object goes to
// the free list of its size class (8-byte steps) and is handed out again
// from there. The pool returns its slabs to the heap as soon as its last
// object is released, so nothing outlives its owners.
//
// Single-threaded, like the rest of the program.

#ifndef VELMO_POOL_H_
#define VELMO_POOL_H_

#include <cstddef>

namespace velmo {

// The largest allocation the pool serves.
const size_t kPoolMax = 128;

// Storage for `bytes` (1 to kPoolMax) bytes, aligned to 8 bytes (enough
// for pointers and integers, all these objects hold).
void* PoolAlloc(size_t bytes);

// Releases storage that PoolAlloc gave for `bytes` bytes.
void PoolFree(void* storage, size_t bytes);

// A base for small records: `new` and `delete` of a derived type use the
// pool. It adds nothing to the record's layout.
struct PoolObject {
  static void* operator new(size_t bytes);
  static void operator delete(void* storage, size_t bytes);
};

}  // namespace velmo

#endif  // VELMO_POOL_H_
