// KeyedHash_T: a hash of names that no input can aim at.
//
// A name is read as a polynomial whose coefficients are its bytes, seven at
// a time, and evaluated at a point drawn from the system's random source
// for each run, in the field of integers modulo the prime 2^61 - 1. Two
// different names of up to L pieces collide for at most L of the 2^61
// points, so a set of names chosen without knowing the point collides no
// more than random names do. Nothing the program writes depends on the
// point: the tables that use the hash only find records, they never order
// them.

#ifndef TAVRIN_INDEX_KEYED_HASH_H_
#define TAVRIN_INDEX_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>

class KeyedHash_T {
 public:
  // A hash at a point drawn from the system's random source.
  KeyedHash_T();
  // A hash at a given point (any value; it is reduced into the field).
  explicit KeyedHash_T(uint64_t point);

  // The hash of the `length` bytes of `text` within `scope` (a number that
  // keeps apart names of different owners); a value below 2^61 - 1.
  uint64_t Of(uint32_t scope, const char* text, size_t length) const;

 private:
  uint64_t point;
};

#endif  // TAVRIN_INDEX_KEYED_HASH_H_
