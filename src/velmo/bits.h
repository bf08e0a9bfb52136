// Bits: the operations on integers that compilers give as builtins (count
// the trailing zeros, swap the bytes, the full product of two words), and
// the byte order the word-at-a-time reading assumes. With g++ and clang
// each is the compiler's builtin; elsewhere, or built with TAVRIN_PORTABLE,
// plain C++ stands in with the same results, so that another compiler is a
// small step and the portable path is built and tested too.

#ifndef VELMO_BITS_H_
#define VELMO_BITS_H_

#include <cassert>
#include <cstdint>

#include "velmo/portability.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAVRIN_PORTABLE)
#define VELMO_BUILTINS 1
#else
#define VELMO_BUILTINS 0
#endif

namespace velmo {

// Words are read little-endian: the first byte of a text is the lowest of
// the word that holds it.
#if !defined(VELMO_LITTLE_ENDIAN)
#error "the byte order is not known: words are read little-endian"
#endif
static_assert(VELMO_LITTLE_ENDIAN, "words are read little-endian");

// The number of zero bits below the lowest set bit. REQUIRES: x != 0.
inline int CountTrailingZeros32(uint32_t x);
inline int CountTrailingZeros64(uint64_t x);

namespace bits_detail {

// The plain form of both: a bit at a time.
template <typename Word>
int CountTrailingZerosPlain(Word x) {
  int count = 0;
  for (; (x & 1) == 0; x >>= 1)
    ++count;
  return count;
}

}  // namespace bits_detail

inline int CountTrailingZeros32(uint32_t x) {
  assert(x != 0);
#if VELMO_BUILTINS
  return __builtin_ctz(x);
#else
  return bits_detail::CountTrailingZerosPlain(x);
#endif
}

inline int CountTrailingZeros64(uint64_t x) {
  assert(x != 0);
#if VELMO_BUILTINS
  return __builtin_ctzll(x);
#else
  return bits_detail::CountTrailingZerosPlain(x);
#endif
}

// `x` with its bytes in the other order.
inline uint64_t ByteSwap64(uint64_t x) {
#if VELMO_BUILTINS
  return __builtin_bswap64(x);
#else
  uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, x >>= 8)
    swapped = swapped << 8 | (x & 0xFF);
  return swapped;
#endif
}

// The 128-bit product of `a` and `b`, as its high and low 64 bits.
inline void MultiplyFull(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
#if VELMO_BUILTINS
  __extension__ typedef unsigned __int128 Product;
  const Product product = static_cast<Product>(a) * b;
  *high = static_cast<uint64_t>(product >> 64);
  *low = static_cast<uint64_t>(product);
#else
  // Four products of 32-bit halves, summed with their carries.
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow;
  const uint64_t highLow = aHigh * bLow;
  const uint64_t lowHigh = aLow * bHigh;
  const uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
  *low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
  *high = aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32);
#endif
}

}  // namespace velmo

#endif  // VELMO_BITS_H_
