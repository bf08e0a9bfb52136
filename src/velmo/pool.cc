#include "velmo/pool.h"

#include <cstdint>
#include <new>

#include "velmo/large_alloc.h"

namespace velmo {

namespace pool_detail {

State state = {};

namespace {

// The first slabs are small, so that a small model costs little memory.
// Once a model has grown past kSmallSlabs of them, slabs become 2 MiB,
// aligned so that the system can back each with one huge page: a large
// model then takes far fewer page faults.
const size_t kSlabSize = size_t{256} * 1024;
const size_t kSmallSlabs = 4;
const size_t kLargeSlabSize = kLargeBytes;

struct Slab {
  Slab* next;
  size_t bytes;
};
const size_t kSlabHeader = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

Slab* slabs = nullptr;
size_t slabCount = 0;

}  // namespace

void* AllocFromNewSlab(size_t objectSize) {
  size_t slabBytes = slabCount < kSmallSlabs ? kSlabSize : kLargeSlabSize;
  void* storage;
  if (slabBytes == kLargeSlabSize)
    storage = LargeAlloc(slabBytes);
  else
    storage = ::operator new(slabBytes);
  Slab* slab = static_cast<Slab*>(storage);
  slab->next = slabs;
  slab->bytes = slabBytes;
  slabs = slab;
  ++slabCount;
  state.bump = reinterpret_cast<char*>(slab) + kSlabHeader;
  state.bumpEnd = reinterpret_cast<char*>(slab) + slabBytes;
  void* object = state.bump;
  state.bump += objectSize;
  return object;
}

void ReleaseSlabs() {
  while (slabs != nullptr) {
    Slab* next = slabs->next;
    if (slabs->bytes == kLargeSlabSize)
      LargeFree(slabs, kLargeSlabSize);
    else
      ::operator delete(slabs);
    slabs = next;
  }
  slabCount = 0;
  for (FreeBlock*& blocks : state.freeBlocks)
    blocks = nullptr;
  state.bump = nullptr;
  state.bumpEnd = nullptr;
}

}  // namespace pool_detail

}  // namespace velmo
