// CopyShort: a copy of a few bytes without a call.
//
// Names and the pieces of output lines are mostly a few bytes long, and a
// call of memcpy costs more than copying them: up to 16 bytes are copied
// by two loads and two stores that overlap where needed; longer runs go
// to memcpy.

#ifndef VELMO_COPY_SHORT_H_
#define VELMO_COPY_SHORT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmo {

namespace copy_detail {

template <typename Word>
inline void Move(char* to, const char* from) {
  Word word;
  memcpy(&word, from, sizeof word);
  memcpy(to, &word, sizeof word);
}

}  // namespace copy_detail

// Copies `count` bytes from `from` to `to` (which do not overlap).
inline void CopyShort(char* to, const char* from, size_t count) {
  using copy_detail::Move;
  if (count > 16) {
    memcpy(to, from, count);
  } else if (count >= 8) {
    Move<uint64_t>(to, from);
    Move<uint64_t>(to + count - 8, from + count - 8);
  } else if (count >= 4) {
    Move<uint32_t>(to, from);
    Move<uint32_t>(to + count - 4, from + count - 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

}  // namespace velmo

#endif  // VELMO_COPY_SHORT_H_
