#include "velmo/pool.h"

#include <cstdint>
#include <new>

namespace velmo {

#if defined(TAVRIN_SANITIZED)

// Under the sanitizers every object gets storage of its own, so that a use
// after release or a leak is caught at the object, not hidden in a slab.
void* PoolAlloc(size_t bytes) {
  return ::operator new(bytes);
}

void PoolFree(void* storage) {
  ::operator delete(storage);
}

#else

namespace {

const size_t kSlabSize = 64 * 1024;
const size_t kGrain = 8;  // object alignment and size-class step
const size_t kClasses = kPoolMax / kGrain;

// Slabs are aligned to their size, so the slab (and the size class) of any
// object is found from its address alone.
struct Slab {
  Slab* next;
  size_t sizeClass;
};
const size_t kSlabHeader = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  Slab* slabs = nullptr;
  FreeBlock* free = nullptr;
  char* bump = nullptr;     // next never-used object in the newest slab
  char* bumpEnd = nullptr;
  size_t live = 0;
};

SizeClass classes[kClasses];

void ReleaseSlabs(SizeClass& sizeClass) {
  while (sizeClass.slabs != nullptr) {
    Slab* next = sizeClass.slabs->next;
    ::operator delete(sizeClass.slabs, std::align_val_t(kSlabSize));
    sizeClass.slabs = next;
  }
  sizeClass.free = nullptr;
  sizeClass.bump = nullptr;
  sizeClass.bumpEnd = nullptr;
}

}  // namespace

void* PoolAlloc(size_t bytes) {
  size_t index = bytes == 0 ? 0 : (bytes - 1) / kGrain;
  SizeClass& sizeClass = classes[index];
  ++sizeClass.live;
  if (sizeClass.free != nullptr) {
    FreeBlock* block = sizeClass.free;
    sizeClass.free = block->next;
    return block;
  }
  size_t objectSize = (index + 1) * kGrain;
  if (sizeClass.bump == nullptr || sizeClass.bump + objectSize > sizeClass.bumpEnd) {
    Slab* slab = static_cast<Slab*>(::operator new(kSlabSize, std::align_val_t(kSlabSize)));
    slab->next = sizeClass.slabs;
    slab->sizeClass = index;
    sizeClass.slabs = slab;
    sizeClass.bump = reinterpret_cast<char*>(slab) + kSlabHeader;
    sizeClass.bumpEnd = reinterpret_cast<char*>(slab) + kSlabSize;
  }
  void* object = sizeClass.bump;
  sizeClass.bump += objectSize;
  return object;
}

void PoolFree(void* storage) {
  uintptr_t address = reinterpret_cast<uintptr_t>(storage);
  Slab* slab = reinterpret_cast<Slab*>(address & ~(static_cast<uintptr_t>(kSlabSize) - 1));
  SizeClass& sizeClass = classes[slab->sizeClass];
  FreeBlock* block = static_cast<FreeBlock*>(storage);
  block->next = sizeClass.free;
  sizeClass.free = block;
  if (--sizeClass.live == 0)
    ReleaseSlabs(sizeClass);
}

#endif  // TAVRIN_SANITIZED

void* PoolObject::operator new(size_t bytes) {
  return bytes <= kPoolMax ? PoolAlloc(bytes) : ::operator new(bytes);
}

void PoolObject::operator delete(void* storage, size_t bytes) {
  if (storage == nullptr)
    return;
  if (bytes <= kPoolMax)
    PoolFree(storage);
  else
    ::operator delete(storage);
}

}  // namespace velmo
