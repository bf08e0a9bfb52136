#include "index/keyed_hash.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The bits a table places a name by: the hash's top 32 of its 61.
uint32_t Tag(const KeyedHash_T& hash, uint32_t scope, const std::string& name) {
  return static_cast<uint32_t>(hash.Of(scope, name.data(), name.size()) >> 29);
}

// Names that differ in a byte or two anywhere, at their start above all,
// as reference designators do, spread over the high bits for any seed, in
// both forms of the hash (short names and long ones).
TEST(KeyedHash, SimilarNamesSpreadOverTheHighBits) {
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    names.push_back("R" + std::to_string(i));
    names.push_back(std::to_string(i) + "_P");
    names.push_back("/sheet/sub/net" + std::to_string(i));
    names.push_back("/a/long/hierarchical/sheet/path/net" + std::to_string(i));
  }
  // Seeds as the system's random source gives them (fixed here so that
  // the test repeats).
  for (uint64_t seed : {uint64_t{0x1236eb092265b1f7u}, uint64_t{0x19ac27c6d8f16ae1u},
                         uint64_t{0x0204f89ac386bbc6u}, uint64_t{0x0f1ca20c7311d8a5u}}) {
    KeyedHash_T hash(seed);
    std::set<uint32_t> tags;
    for (const std::string& name : names)
      tags.insert(Tag(hash, 0, name));
    // Random tags of 80,000 names repeat a handful of times at most.
    EXPECT_GT(tags.size(), names.size() - 10) << "seed " << seed;
  }
}

// Equal names in one scope hash alike, whatever bytes lie past them; the
// scope keeps owners apart; the value is below 2^61.
TEST(KeyedHash, ScopesAndEquality) {
  KeyedHash_T hash(0x5eed5eedu);
  std::string a = "/fpga3/ddr2/DQ12";
  std::string b = a;
  EXPECT_EQ(hash.Of(7, a.data(), a.size()), hash.Of(7, b.data(), b.size()));
  EXPECT_NE(hash.Of(7, a.data(), a.size()), hash.Of(8, a.data(), a.size()));
  EXPECT_NE(hash.Of(0, "", 0), hash.Of(1, "", 0));
  for (const char* name : {"", "a", "abcdefg", "abcdefgh", "abcdefghijklmnopq",
                           "abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz0123456"}) {
    const size_t length = strlen(name);
    EXPECT_LT(hash.Of(3, name, length), uint64_t{1} << 61) << name;
    // The same name followed by other bytes in a longer buffer.
    std::string longer = std::string(name) + "XYZW";
    EXPECT_EQ(hash.Of(3, name, length), hash.Of(3, longer.data(), length)) << name;
  }
}

}  // namespace
