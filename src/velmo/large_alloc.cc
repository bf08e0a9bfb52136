#include "velmo/large_alloc.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmo {

namespace {

#if defined(__linux__) && !defined(TAVRIN_SANITIZED)
size_t WholeBlocks(size_t bytes) {
  return (bytes + kLargeBytes - 1) / kLargeBytes * kLargeBytes;
}

// `bytes` (whole blocks) of fresh memory aligned to a block: a block more is
// mapped and the unaligned head and tail are given back, so the storage
// costs exactly its size in address space too.
void* MapBlocks(size_t bytes) {
  for (;;) {
    const size_t span = bytes + kLargeBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      const uintptr_t raw = reinterpret_cast<uintptr_t>(mapped);
      const uintptr_t start = (raw + kLargeBytes - 1) & ~(uintptr_t{kLargeBytes} - 1);
      const size_t head = start - raw;
      if (head > 0)
        munmap(mapped, head);
      if (span - head - bytes > 0)
        munmap(reinterpret_cast<char*>(start) + bytes, span - head - bytes);
#if defined(MADV_HUGEPAGE)
      madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);  // a hint only
#endif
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

#if defined(__linux__) && !defined(TAVRIN_SANITIZED)

void* LargeAlloc(size_t bytes) {
  if (bytes < kLargeBytes)
    return ::operator new(bytes);
  return MapBlocks(WholeBlocks(bytes));
}

void LargeFree(void* storage, size_t bytes) {
  if (storage == nullptr)
    return;
  if (bytes < kLargeBytes)
    ::operator delete(storage);
  else
    munmap(storage, WholeBlocks(bytes));
}

#else

// Elsewhere, and under the sanitizers (so that every array is checked as
// the heap's own), all storage comes from the heap; large storage is still
// zero-filled, as the interface promises.
void* LargeAlloc(size_t bytes) {
  if (bytes < kLargeBytes)
    return ::operator new(bytes);
  void* storage = ::operator new(bytes);
  return memset(storage, 0, bytes);
}

// A sized release, where the compiler has one: the address sanitizer
// checks that the size is the one the storage was taken for.
void LargeFree(void* storage, size_t bytes) {
#if defined(__cpp_sized_deallocation)
  ::operator delete(storage, bytes);
#else
  (void)bytes;
  ::operator delete(storage);
#endif
}

#endif

}  // namespace velmo
