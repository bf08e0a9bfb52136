// Words: texts read eight bytes at a time.
//
// Names are mostly a few bytes long, and a loop over their bytes costs more
// than one load of a word and a few operations on it. The loads go through
// memcpy, so no alignment is assumed; the bit tricks assume a
// little-endian machine (the first byte of a text is the word's lowest;
// see bits.h).

#ifndef VELMO_WORDS_H_
#define VELMO_WORDS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "velmo/bits.h"

namespace velmo {

inline uint64_t Load64(const char* p) {
  uint64_t value;
  memcpy(&value, p, sizeof value);
  return value;
}

inline uint64_t Load32(const char* p) {
  uint32_t value;
  memcpy(&value, p, sizeof value);
  return value;
}

// The `count` (0 to 8) bytes at `p` as a little-endian integer, zero above
// them, read without touching a byte past them: loads that overlap where
// needed.
inline uint64_t LoadUpTo8(const char* p, size_t count) {
  if (count == 8)
    return Load64(p);
  if (count >= 4)
    return Load32(p) | Load32(p + count - 4) << (8 * (count - 4));
  if (count == 0)
    return 0;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return uint64_t{b[0]} | uint64_t{b[count / 2]} << (8 * (count / 2)) |
         uint64_t{b[count - 1]} << (8 * (count - 1));
}

// A word with the top bit of each byte set that is zero in `word`, and of
// some bytes after the first such byte: its lowest set bit is exact, so it
// tells whether `word` holds a zero byte and where the first one is.
inline uint64_t ZeroBytes(uint64_t word) {
  return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
}

// The same for the bytes equal to `byte`.
inline uint64_t BytesEqualTo(uint64_t word, unsigned char byte) {
  return ZeroBytes(word ^ (0x0101010101010101u * byte));
}

// The place (0 to 7) of the byte whose top bit is the lowest set in
// `mask`. REQUIRES: mask != 0.
inline size_t FirstByte(uint64_t mask) {
  assert(mask != 0);
  return static_cast<size_t>(CountTrailingZeros64(mask)) / 8;
}

// `word`'s bytes in the other order: the first byte of a text most
// significant, so that such words compare as the texts' bytes do.
inline uint64_t BigEndian(uint64_t word) {
  return ByteSwap64(word);
}

}  // namespace velmo

#endif  // VELMO_WORDS_H_
