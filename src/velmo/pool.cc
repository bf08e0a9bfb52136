#include "velmo/pool.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
const size_t kLargeSlabSize = size_t{2} * 1024 * 1024;

struct Slab {
  Slab* next;
  size_t bytes;
};
const size_t kSlabHeader = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

Slab* slabs = nullptr;
size_t slabCount = 0;

#if defined(__linux__)
// `bytes` (a power of two) of fresh memory aligned to `bytes`: twice as
// much is mapped and the unaligned head and tail are given back, so the
// slab costs exactly its size in address space too (an aligned heap
// allocation of this size would keep the whole twice-as-large mapping).
// Ends the process through the new-handler path when memory is out.
void* MapAligned(size_t bytes) {
  for (;;) {
    const size_t span = 2 * bytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      const uintptr_t raw = reinterpret_cast<uintptr_t>(mapped);
      const uintptr_t start = (raw + bytes - 1) & ~(uintptr_t{bytes} - 1);
      const size_t head = start - raw;
      if (head > 0)
        munmap(mapped, head);
      if (span - head - bytes > 0)
        munmap(reinterpret_cast<char*>(start) + bytes, span - head - bytes);
      return reinterpret_cast<void*>(start);
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}
#endif

}  // namespace

void* AllocFromNewSlab(size_t objectSize) {
  size_t slabBytes = slabCount < kSmallSlabs ? kSlabSize : kLargeSlabSize;
  void* storage;
  if (slabBytes == kLargeSlabSize) {
#if defined(__linux__)
    storage = MapAligned(slabBytes);
#if defined(MADV_HUGEPAGE)
    madvise(storage, slabBytes, MADV_HUGEPAGE);  // a hint; failure changes nothing
#endif
#else
    storage = ::operator new(slabBytes, std::align_val_t(kLargeSlabSize));
#endif
  } else {
    storage = ::operator new(slabBytes);
  }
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
#if defined(__linux__)
      munmap(slabs, kLargeSlabSize);
#else
      ::operator delete(slabs, std::align_val_t(kLargeSlabSize));
#endif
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
