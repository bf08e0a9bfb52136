// Storage for large arrays: the tables and the per-record arrays of a whole
// model, which reach megabytes on a large board.
//
// Fresh memory costs a page fault for every 4 KiB page first touched, and
// on a large board those faults take a good part of a run. Storage of at
// least kLargeBytes is therefore mapped from the system directly, in whole
// 2 MiB blocks aligned to 2 MiB and marked for huge pages (a hint the
// system may ignore), so that it faults once per 2 MiB; it is given back to
// the system when released. Smaller storage comes from operator new.
//
// LargeAllocator_T is a standard allocator over the same. Since storage is
// mapped in whole blocks, it suits arrays whose size is a power of two (or
// a large multiple of a block) best.

#ifndef VELMO_LARGE_ALLOC_H_
#define VELMO_LARGE_ALLOC_H_

#include <cstddef>
#include <new>

namespace velmo {

// Storage from this size up is mapped in huge-page blocks.
const size_t kLargeBytes = size_t{2} * 1024 * 1024;

// `bytes` of storage, zero-filled when mapped (from kLargeBytes up), aligned
// for any object. Out of memory, it calls the new-handler, as operator new
// does, or throws std::bad_alloc when there is none.
void* LargeAlloc(size_t bytes);

// Releases storage that LargeAlloc gave for `bytes` bytes. REQUIRES: the
// same `bytes`.
void LargeFree(void* storage, size_t bytes);

// Gives back `bytes` of storage that operator new gave for them: a sized
// release, where the compiler has one, so that the address sanitizer checks
// that the size is the one the storage was taken for.
inline void HeapFree(void* storage, size_t bytes) {
#if defined(__cpp_sized_deallocation)
  ::operator delete(storage, bytes);
#else
  (void)bytes;
  ::operator delete(storage);
#endif
}

template <typename T>
struct LargeAllocator_T {
  using value_type = T;

  LargeAllocator_T() = default;
  template <typename U>
  LargeAllocator_T(const LargeAllocator_T<U>&) {}

  T* allocate(size_t count) { return static_cast<T*>(LargeAlloc(count * sizeof(T))); }
  void deallocate(T* storage, size_t count) { LargeFree(storage, count * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeAllocator_T<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LargeAllocator_T<U>&) const {
    return false;
  }
};

}  // namespace velmo

#endif  // VELMO_LARGE_ALLOC_H_
