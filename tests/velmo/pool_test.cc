#include "velmo/pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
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

// A record of N bytes: at most kPoolMax come from the pool, larger ones
// from the heap.
template <size_t N>
struct Sized : velmo::PoolObject {
  unsigned char bytes[N];
};

struct Made {
  unsigned char* bytes;
  size_t size;
  unsigned char fill;
  std::function<void()> release;
};

template <size_t N>
void Make(std::vector<Made>* made, unsigned char fill) {
  static_assert(sizeof(Sized<N>) == N, "a PoolObject adds nothing to a record");
  Sized<N>* record = new Sized<N>();
  memset(record->bytes, fill, N);
  made->push_back(Made{record->bytes, N, fill, [record] { delete record; }});
}

// Records of every size class's edges and past the largest, made through
// PoolObject: each one's storage is its own and keeps what was written into
// it, the pool counts those it serves, and it gives its slabs back when the
// last of them goes. (Sanitized builds give every object storage of its
// own; there the sanitizers watch the storage, and the pool holds nothing.)
TEST(Pool, PooledRecordsOfAnySize) {
  const velmo::pool_detail::State& pool = velmo::pool_detail::state;
#if defined(TAVRIN_SANITIZED)
  const bool pooled = false;
#else
  const bool pooled = true;
#endif
  ASSERT_EQ(0u, pool.live) << "objects of an earlier test are still in the pool";
  std::vector<Made> made;
  size_t fromPool = 0;
  for (int round = 0; round < 50; ++round) {
    const unsigned char fill = static_cast<unsigned char>(made.size());
    Make<1>(&made, fill);
    Make<7>(&made, fill + 1);
    Make<8>(&made, fill + 2);
    Make<9>(&made, fill + 3);
    Make<64>(&made, fill + 4);
    Make<127>(&made, fill + 5);
    Make<velmo::kPoolMax>(&made, fill + 6);
    fromPool += 7;
    Make<velmo::kPoolMax + 1>(&made, fill + 7);
    Make<4096>(&made, fill + 8);
  }
  EXPECT_EQ(pooled ? fromPool : 0, pool.live);
  // By address (as integers: the records are unrelated objects), each one
  // ends before the next begins.
  auto address = [](const Made* record) { return reinterpret_cast<uintptr_t>(record->bytes); };
  std::vector<const Made*> byAddress;
  for (const Made& record : made)
    byAddress.push_back(&record);
  std::sort(byAddress.begin(), byAddress.end(),
            [&](const Made* a, const Made* b) { return address(a) < address(b); });
  for (size_t i = 0; i < byAddress.size(); ++i) {
    const Made& record = *byAddress[i];
    if (i + 1 < byAddress.size()) {
      ASSERT_LE(address(&record) + record.size, address(byAddress[i + 1])) << "records overlap";
    }
    for (size_t j = 0; j < record.size; ++j)
      ASSERT_EQ(record.fill, record.bytes[j]) << "a record of " << record.size << " bytes";
  }
  std::shuffle(made.begin(), made.end(), std::mt19937(11));
  while (!made.empty()) {
    EXPECT_EQ(pooled, pool.bump != nullptr) << "the pool gave its slabs back too early";
    made.back().release();
    made.pop_back();
  }
  EXPECT_EQ(0u, pool.live);
  EXPECT_EQ(nullptr, pool.bump);
  EXPECT_EQ(nullptr, pool.bumpEnd);
  for (const velmo::pool_detail::FreeBlock* blocks : pool.freeBlocks)
    EXPECT_EQ(nullptr, blocks);
}

}  // namespace
