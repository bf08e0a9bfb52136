#include "velmo/pool.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmo {

#if defined(TAVRIN_SANITIZED)

// Under the sanitizers every object gets storage of its own, so that a use
// after release or a leak is caught at the object, not hidden in a slab.
void* PoolAlloc(size_t bytes) {
  return ::operator new(bytes);
}

void PoolFree(void* storage, size_t) {
  ::operator delete(storage);
}

#else

namespace {

// The first slabs are small, so that a small model costs little memory.
// Once a model has grown past kSmallSlabs of them, slabs become 2 MiB, aligned
// so that the system can back each with one huge page: a large model then
// takes far fewer page faults.
const size_t kSlabSize = size_t{256} * 1024;
const size_t kSmallSlabs = 4;
const size_t kLargeSlabSize = size_t{2} * 1024 * 1024;
const size_t kGrain = 8;  // object alignment and size-class step
const size_t kClasses = kPoolMax / kGrain;

struct Slab {
  Slab* next;
  size_t bytes;
};
const size_t kSlabHeader = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

struct FreeBlock {
  FreeBlock* next;
};

Slab* slabs = nullptr;
size_t slabCount = 0;
char* bump = nullptr;  // next never-used byte of the newest slab
char* bumpEnd = nullptr;
FreeBlock* freeBlocks[kClasses] = {};
size_t live = 0;

size_t ClassOf(size_t bytes) {
  return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

void ReleaseSlabs() {
  while (slabs != nullptr) {
    Slab* next = slabs->next;
    if (slabs->bytes == kLargeSlabSize)
      ::operator delete(slabs, std::align_val_t(kLargeSlabSize));
    else
      ::operator delete(slabs);
    slabs = next;
  }
  slabCount = 0;
  for (FreeBlock*& blocks : freeBlocks)
    blocks = nullptr;
  bump = nullptr;
  bumpEnd = nullptr;
}

}  // namespace

void* PoolAlloc(size_t bytes) {
  size_t index = ClassOf(bytes);
  ++live;
  if (freeBlocks[index] != nullptr) {
    FreeBlock* block = freeBlocks[index];
    freeBlocks[index] = block->next;
    return block;
  }
  size_t objectSize = (index + 1) * kGrain;
  if (bump == nullptr || objectSize > static_cast<size_t>(bumpEnd - bump)) {
    size_t slabBytes = slabCount < kSmallSlabs ? kSlabSize : kLargeSlabSize;
    void* storage;
    if (slabBytes == kLargeSlabSize) {
      storage = ::operator new(slabBytes, std::align_val_t(kLargeSlabSize));
#if defined(MADV_HUGEPAGE)
      madvise(storage, slabBytes, MADV_HUGEPAGE);  // a hint; failure changes nothing
#endif
    } else {
      storage = ::operator new(slabBytes);
    }
    Slab* slab = static_cast<Slab*>(storage);
    slab->next = slabs;
    slab->bytes = slabBytes;
    slabs = slab;
    ++slabCount;
    bump = reinterpret_cast<char*>(slab) + kSlabHeader;
    bumpEnd = reinterpret_cast<char*>(slab) + slabBytes;
  }
  void* object = bump;
  bump += objectSize;
  return object;
}

void PoolFree(void* storage, size_t bytes) {
  FreeBlock* block = static_cast<FreeBlock*>(storage);
  size_t index = ClassOf(bytes);
  block->next = freeBlocks[index];
  freeBlocks[index] = block;
  if (--live == 0)
    ReleaseSlabs();
}

#endif  // TAVRIN_SANITIZED

void* PoolObject::operator new(size_t bytes) {
  return bytes <= kPoolMax ? PoolAlloc(bytes) : ::operator new(bytes);
}

void PoolObject::operator delete(void* storage, size_t bytes) {
  if (storage == nullptr)
    return;
  if (bytes <= kPoolMax)
    PoolFree(storage, bytes);
  else
    ::operator delete(storage);
}

}  // namespace velmo
