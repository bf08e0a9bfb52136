#include "velmo/pool.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Objects of every size class, released in a scrambled order and made
// again: none overlaps another and each keeps what was written into it.
// (Run under valgrind, a slab not returned at the end shows as a leak.)
TEST(Pool, ObjectsNeverOverlap) {
  std::mt19937 random(7);
  struct Block {
    unsigned char* storage;
    size_t size;
    unsigned char fill;
  };
  std::vector<Block> blocks;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20000; ++i) {
      size_t size = 1 + random() % velmo::kPoolMax;
      auto* storage = static_cast<unsigned char*>(velmo::PoolAlloc(size));
      ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(storage) % 8);
      unsigned char fill = static_cast<unsigned char>(random());
      memset(storage, fill, size);
      blocks.push_back(Block{storage, size, fill});
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    size_t keep = round < 2 ? blocks.size() / 2 : 0;
    while (blocks.size() > keep) {
      const Block& block = blocks.back();
      for (size_t j = 0; j < block.size; ++j)
        ASSERT_EQ(block.fill, block.storage[j]);
      velmo::PoolFree(block.storage, block.size);
      blocks.pop_back();
    }
  }
}

struct Record : velmo::PoolObject {
  int64_t values[3];
};

struct Large : velmo::PoolObject {
  char bytes[200];
};

TEST(Pool, PooledRecordsOfAnySize) {
  Record* record = new Record();
  record->values[2] = 42;
  Large* large = new Large();
  large->bytes[199] = 'x';
  EXPECT_EQ(42, record->values[2]);
  EXPECT_EQ('x', large->bytes[199]);
  delete record;
  delete large;
}

}  // namespace
