#include "velmo/pool.h"

#include <cstdint>
#include <new>

#include "velmo/large_alloc.h"

namespace velmo {

// Constant-initialized, so it is there before any object asks for it, and
// destroyed after every object that was made during the run.
Pool_T sharedPool;

namespace {

// The first slabs are small, so that a small model costs little memory.
// Once a pool has grown past kSmallSlabs of them, slabs become 2 MiB,
// aligned so that the system can back each with one huge page: a large
// model then takes far fewer page faults.
const size_t kSlabSize = size_t{256} * 1024;
const size_t kSmallSlabs = 4;
const size_t kLargeSlabSize = kLargeBytes;

}  // namespace

struct Pool_T::Slab {
  Slab* next;
  size_t bytes;
};

// A large object's header: the blocks are linked both ways, so that one is
// given back without a search. Two words keep the object aligned as
// operator new aligns.
struct Pool_T::Block {
  Block* prev;
  Block* next;
};

namespace {

template <typename Header>
constexpr size_t HeaderBytes() {
  return (sizeof(Header) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
         alignof(std::max_align_t);
}

}  // namespace

void* Pool_T::AllocFromNewSlab(size_t objectSize) {
  const size_t slabBytes = slabCount < kSmallSlabs ? kSlabSize : kLargeSlabSize;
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
  bump = reinterpret_cast<char*>(slab) + HeaderBytes<Slab>();
  bumpEnd = reinterpret_cast<char*>(slab) + slabBytes;
  void* object = bump;
  bump += objectSize;
  return object;
}

void* Pool_T::AllocLarge(size_t bytes) {
#if defined(TAVRIN_SANITIZED)
  return ::operator new(bytes);
#else
  Block* block = static_cast<Block*>(::operator new(HeaderBytes<Block>() + bytes));
  block->prev = nullptr;
  block->next = blocks;
  if (blocks != nullptr)
    blocks->prev = block;
  blocks = block;
  ++live;
  return reinterpret_cast<char*>(block) + HeaderBytes<Block>();
#endif
}

void Pool_T::FreeLarge(void* storage) {
#if defined(TAVRIN_SANITIZED)
  ::operator delete(storage);
#else
  assert(live > 0);
  Block* block = reinterpret_cast<Block*>(static_cast<char*>(storage) - HeaderBytes<Block>());
  if (block->prev != nullptr)
    block->prev->next = block->next;
  else
    blocks = block->next;
  if (block->next != nullptr)
    block->next->prev = block->prev;
  ::operator delete(block);
  if (--live == 0)
    ReleaseAll();
#endif
}

void Pool_T::ReleaseAll() {
  while (slabs != nullptr) {
    Slab* next = slabs->next;
    if (slabs->bytes == kLargeSlabSize)
      LargeFree(slabs, kLargeSlabSize);
    else
      ::operator delete(slabs);
    slabs = next;
  }
  while (blocks != nullptr) {
    Block* next = blocks->next;
    ::operator delete(blocks);
    blocks = next;
  }
  slabCount = 0;
  for (FreeBlock*& free : freeBlocks)
    free = nullptr;
  bump = nullptr;
  bumpEnd = nullptr;
  live = 0;
}

}  // namespace velmo
