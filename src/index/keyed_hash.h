// KeyedHash_T: a hash of names that no input can aim at.
//
// Both of its forms draw their keys from a seed that the system's random
// source gives each run, so a set of names chosen without knowing the seed
// collides no more than random names do:
// - a name of up to kShortBytes bytes (nearly every name) is a vector of
//   32-bit words, zero-padded, and its hash the sum of each word times a
//   key of its own, modulo 2^64, whose top bits are kept (multiply-shift:
//   two different vectors agree in their top 32 bits for at most two in
//   2^32 choices of the keys);
// - a longer one is read as a polynomial whose coefficients are its bytes,
//   seven at a time, evaluated at a point in the field of integers modulo
//   the prime 2^61 - 1 (two different names of up to L pieces agree for at
//   most L of the 2^61 points).
// Nothing the program writes depends on the seed: the tables that use the
// hash only find records, they never order them.

#ifndef TAVRIN_INDEX_KEYED_HASH_H_
#define TAVRIN_INDEX_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "velmo/words.h"

class KeyedHash_T {
 public:
  // A hash keyed by a seed drawn from the system's random source.
  KeyedHash_T();
  // A hash keyed by `seed` (any value).
  explicit KeyedHash_T(uint64_t seed);

  // The hash of the `length` bytes of `text` within `scope` (a number that
  // keeps apart names of different owners); a value below 2^61 whose top
  // 32 bits are the ones to place it by.
  uint64_t Of(uint32_t scope, const char* text, size_t length) const {
    return length <= kShortBytes ? OfShort(scope, text, length) : OfLong(scope, text, length);
  }

  // Names up to this long take the multiply-shift form.
  static const size_t kShortBytes = 32;

 private:
  // `sum` plus the two 32-bit halves of `word`, each times its key.
  static uint64_t AddWord(uint64_t sum, uint64_t word, const uint64_t* key) {
    return sum + key[0] * (word & 0xFFFFFFFFu) + key[1] * (word >> 32);
  }

  uint64_t OfShort(uint32_t scope, const char* text, size_t length) const {
    // Names hold no NUL byte, so two different names of up to kShortBytes
    // differ in a word of their zero-padded vectors. The scope is a word
    // of its own.
    uint64_t sum = keys[0] + keys[1] * scope;
    const uint64_t* key = keys + 2;
    size_t at = 0;
    // Most names fit in one word.
    if (length > 8) {
      do {
        sum = AddWord(sum, velmo::Load64(text + at), key);
        at += 8;
        key += 2;
      } while (length - at > 8);
    }
    sum = AddWord(sum, velmo::LoadUpTo8(text + at, length - at), key);
    // The top 32 bits of the sum as bits 29 to 60.
    return sum >> 3;
  }
  uint64_t OfLong(uint32_t scope, const char* text, size_t length) const;

  // keys[0] is added, keys[1] multiplies the scope, the rest the words.
  uint64_t keys[2 + kShortBytes / 4];
  uint64_t point;
};

#endif  // TAVRIN_INDEX_KEYED_HASH_H_
