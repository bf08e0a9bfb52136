#include "velmo/pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace {

#if defined(TAVRIN_SANITIZED)
const bool kPooled = false;  // every object is storage of its own
#else
const bool kPooled = true;
#endif

struct Block {
  unsigned char* storage;
  size_t size;
  unsigned char fill;
};

// Checks that `blocks` keep what was written into them and that, by
// address (as integers: the blocks are unrelated objects), each one ends
// before the next begins.
void ExpectApartAndKept(std::vector<Block> blocks) {
  std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    return reinterpret_cast<uintptr_t>(a.storage) < reinterpret_cast<uintptr_t>(b.storage);
  });
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    if (i + 1 < blocks.size()) {
      ASSERT_LE(reinterpret_cast<uintptr_t>(block.storage) + block.size,
                reinterpret_cast<uintptr_t>(blocks[i + 1].storage))
          << "blocks overlap";
    }
    for (size_t j = 0; j < block.size; ++j)
      ASSERT_EQ(block.fill, block.storage[j]) << "a block of " << block.size << " bytes";
  }
}

// Objects of every size class and large ones, in the shared pool and in one
// of an owner, released in a scrambled order and made again: none overlaps
// another and each keeps what was written into it. When the last one goes,
// the pool gives its storage back. (Run under valgrind, storage not
// returned at the end shows as a leak.)
TEST(Pool, ObjectsNeverOverlap) {
  velmo::Pool_T own;
  for (velmo::Pool_T* pool : {&velmo::sharedPool, &own}) {
    SCOPED_TRACE(pool == &own ? "own pool" : "shared pool");
    ASSERT_EQ(0u, pool->Live()) << "objects of an earlier test are still in the pool";
    std::mt19937 random(7);
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 20000; ++i) {
        const bool large = i % 1000 == 0;
        const size_t size = large ? velmo::kPoolMax + 1 + random() % 5000
                                  : 1 + random() % velmo::kPoolMax;
        auto* storage =
            static_cast<unsigned char*>(large ? pool->AllocLarge(size) : pool->Alloc(size));
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(storage) % (large ? alignof(std::max_align_t) : 8));
        const unsigned char fill = static_cast<unsigned char>(random());
        memset(storage, fill, size);
        blocks.push_back(Block{storage, size, fill});
      }
      EXPECT_EQ(kPooled ? blocks.size() : 0, pool->Live());
      ExpectApartAndKept(blocks);
      std::shuffle(blocks.begin(), blocks.end(), random);
      const size_t keep = round < 2 ? blocks.size() / 2 : 0;
      while (blocks.size() > keep) {
        EXPECT_EQ(kPooled, pool->HoldsStorage()) << "the pool gave its storage back too early";
        const Block& block = blocks.back();
        if (block.size > velmo::kPoolMax)
          pool->FreeLarge(block.storage);
        else
          pool->Free(block.storage, block.size);
        blocks.pop_back();
      }
    }
    EXPECT_EQ(0u, pool->Live());
    EXPECT_FALSE(pool->HoldsStorage());
  }
}

// A released object's storage is handed out again for its size class.
TEST(Pool, ReleasedStorageIsTakenAgain) {
  if (!kPooled)
    GTEST_SKIP() << "each object is storage of its own here";
  velmo::Pool_T pool;
  void* keep = pool.Alloc(8);
  void* first = pool.Alloc(20);
  pool.Free(first, 20);
  EXPECT_EQ(first, pool.Alloc(24));
  EXPECT_NE(first, pool.Alloc(17));
  pool.Free(keep, 8);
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
// it, the shared pool counts those it serves, and it gives its slabs back
// when the last of them goes.
TEST(Pool, PooledRecordsOfAnySize) {
  const velmo::Pool_T& pool = velmo::sharedPool;
  ASSERT_EQ(0u, pool.Live()) << "objects of an earlier test are still in the pool";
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
  EXPECT_EQ(kPooled ? fromPool : 0, pool.Live());
  std::vector<Block> blocks;
  for (const Made& record : made)
    blocks.push_back(Block{record.bytes, record.size, record.fill});
  ExpectApartAndKept(blocks);
  std::shuffle(made.begin(), made.end(), std::mt19937(11));
  while (!made.empty()) {
    made.back().release();
    made.pop_back();
  }
  EXPECT_EQ(0u, pool.Live());
  EXPECT_FALSE(pool.HoldsStorage());
}

// Objects made by New in a pool of their owner are constructed, and
// Delete destroys them. An owner whose pool releases in bulk leaves the
// rest to the pool's end; under the sanitizers, it releases each itself
// (and the leak checker sees any it left).
TEST(Pool, OwnersPoolReleasesInBulk) {
  struct Counted {
    explicit Counted(int* counter) : destroyed(counter) {}
    ~Counted() { ++*destroyed; }
    int* destroyed;
    char room[40];
  };
  int destroyed = 0;
  std::vector<Counted*> objects;
  std::vector<void*> large;
  {
    velmo::Pool_T pool;
    for (int i = 0; i < 100000; ++i)
      objects.push_back(velmo::New<Counted>(pool, &destroyed));
    for (int i = 0; i < 10; ++i)
      large.push_back(pool.AllocLarge(1000 + static_cast<size_t>(i)));
    velmo::Delete(pool, objects.back());
    objects.pop_back();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(kPooled ? objects.size() + large.size() : 0, pool.Live());
    if (!velmo::Pool_T::kReleasesInBulk) {
      for (Counted* object : objects)
        velmo::Delete(pool, object);
      for (void* storage : large)
        pool.FreeLarge(storage);
    }
  }
  // The pool's end runs no destructor of what it held.
  EXPECT_EQ(velmo::Pool_T::kReleasesInBulk ? 1 : 100000, destroyed);
}

}  // namespace
