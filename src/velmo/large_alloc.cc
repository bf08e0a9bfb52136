#include "velmo/large_alloc.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "velmo/system.h"

namespace velmo {

namespace {

size_t WholeBlocks(size_t bytes) {
  return (bytes + kLargeBytes - 1) / kLargeBytes * kLargeBytes;
}

}  // namespace

void* LargeAlloc(size_t bytes) {
  if (bytes < kLargeBytes)
    return ::operator new(bytes);
  if (sys::CanMapBlocks())
    return sys::MapBlocks(WholeBlocks(bytes));
  // Large storage from the heap is zero-filled too, as the interface
  // promises.
  return memset(::operator new(bytes), 0, bytes);
}

void LargeFree(void* storage, size_t bytes) {
  if (storage == nullptr)
    return;
  if (bytes >= kLargeBytes && sys::CanMapBlocks()) {
    sys::UnmapBlocks(storage, WholeBlocks(bytes));
    return;
  }
  HeapFree(storage, bytes);
}

}  // namespace velmo
