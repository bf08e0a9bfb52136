#include "index/keyed_hash.h"

#include <cassert>
#include <cstring>

#include "velmo/bits.h"
#include "velmo/system.h"

namespace {

const uint64_t kPrime = (uint64_t{1} << 61) - 1;

// hash * point + piece, folded to below 2^62 (congruent modulo 2^61 - 1,
// not yet reduced): 2^61 is 1 in the field, so the bits above the 61st
// count again from the bottom. REQUIRES: hash < 2^62, point < 2^61,
// piece < 2^56.
uint64_t Step(uint64_t hash, uint64_t point, uint64_t piece) {
  assert(hash < uint64_t{1} << 62 && point < kPrime && piece < uint64_t{1} << 56);
  uint64_t high;
  uint64_t low;
  velmo::MultiplyFull(hash, point, &high, &low);
  // The product is below 2^123, so adding the piece carries into `high` at
  // most once; the value is high * 2^64 + low.
  low += piece;
  high += low < piece ? 1 : 0;
  // value = (value mod 2^61) + (value >> 61), and value >> 61 is high's
  // bits shifted up by 3 with low's top 3 bits below them.
  uint64_t folded = (low & kPrime) + (high << 3 | low >> 61);
  return (folded & kPrime) + (folded >> 61);
}

// The value below 2^61 - 1 congruent to `value`.
uint64_t Reduce(uint64_t value) {
  value = (value & kPrime) + (value >> 61);
  return value >= kPrime ? value - kPrime : value;
}

// The keys of the short form, one after another from the seed
// (splitmix64: every output bit depends on every bit of the seed).
uint64_t NextKey(uint64_t* state) {
  uint64_t z = (*state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

}  // namespace

KeyedHash_T::KeyedHash_T() : KeyedHash_T(velmo::sys::RandomSeed()) {}

KeyedHash_T::KeyedHash_T(uint64_t seed) {
  uint64_t state = seed;
  for (uint64_t& key : keys)
    key = NextKey(&state);
  // The point 0 (or 1) would make every name's hash its last piece (or the
  // sum of its pieces).
  point = Reduce(NextKey(&state));
  if (point < 2)
    point += 2;
}

namespace {

// The `count` (1 to 7) bytes at `p` as a little-endian integer, read
// without touching a byte past them.
uint64_t LoadPiece(const char* p, size_t count) {
  uint64_t value = 0;
  memcpy(&value, p, count);
  return value;
}

// Seven bytes at `p`, read as eight.
uint64_t LoadSeven(const char* p) {
  uint64_t value;
  memcpy(&value, p, sizeof value);
  return value & ((uint64_t{1} << 56) - 1);
}

}  // namespace

uint64_t KeyedHash_T::OfLong(uint32_t scope, const char* text, size_t length) const {
  // Horner's rule: the scope is the leading coefficient, then the pieces of
  // seven bytes, the last one zero-padded. Names hold no NUL byte, so two
  // different names differ in a piece or in their number of pieces: as
  // polynomials with a leading coefficient of at least 1, they differ. The
  // last step multiplies by the point once more, so that names whose
  // pieces differ in low bits only differ in every bit of the hash, the
  // high ones that place them in a table included.
  uint64_t hash = static_cast<uint64_t>(scope) + 1;
  size_t at = 0;
  // While more than seven bytes are left, eight can be read.
  for (; length - at > 7; at += 7)
    hash = Step(hash, point, LoadSeven(text + at));
  if (at < length)
    hash = Step(hash, point, LoadPiece(text + at, length - at));
  return Reduce(Step(hash, point, 0));
}
