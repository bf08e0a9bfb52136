#include "velmo/large_alloc.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Storage of every size, below the large size and well above it, holds
// all its bytes apart from the others'; large storage comes zero-filled.
TEST(LargeAlloc, StorageOfAnySize) {
  const size_t sizes[] = {1, 4096, velmo::kLargeBytes - 1, velmo::kLargeBytes,
                          velmo::kLargeBytes + 1, 3 * velmo::kLargeBytes + 12345};
  std::vector<unsigned char*> blocks;
  for (size_t size : sizes) {
    auto* block = static_cast<unsigned char*>(velmo::LargeAlloc(size));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t)) << size;
    if (size >= velmo::kLargeBytes) {
      size_t nonZero = 0;
      for (size_t i = 0; i < size; ++i)
        nonZero += block[i] != 0;
      EXPECT_EQ(0u, nonZero) << size;
    }
    memset(block, static_cast<int>(blocks.size() + 1), size);
    blocks.push_back(block);
  }
  for (size_t b = 0; b < blocks.size(); ++b) {
    EXPECT_EQ(b + 1, blocks[b][0]);
    EXPECT_EQ(b + 1, blocks[b][sizes[b] - 1]);
    velmo::LargeFree(blocks[b], sizes[b]);
  }
}

// A vector on the allocator keeps its elements as it grows from small
// storage into large storage and back when it shrinks to fit.
TEST(LargeAlloc, VectorGrowsAcrossTheLargeSize) {
  std::vector<uint64_t, velmo::LargeAllocator_T<uint64_t>> values;
  const size_t count = 3 * velmo::kLargeBytes / sizeof(uint64_t);
  for (size_t i = 0; i < count; ++i)
    values.push_back(i * 2654435761u);
  values.resize(1000);
  values.shrink_to_fit();
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(i * 2654435761u, values[i]);
}

}  // namespace
