// An owned copy of a NUL-terminated text, sized to it in whole words; the
// word-at-a-time reading of such texts; and the in-place text helpers the
// record reader uses to cut and trim items.

#ifndef VELMO_SCHAR_H_
#define VELMO_SCHAR_H_

#include <cstddef>
#include <cstdint>

#include "velmo/pool.h"
#include "velmo/words.h"

namespace velmo {

// sChar holds either no text (NONE) or its own heap copy of one. The absent
// and the empty text are different states, and every operation keeps them
// apart. An sChar is never copied: its owner holds it through one pointer.
class sChar : public PoolObject {
 public:
  // Copies `text`; NONE gives an absent string.
  explicit sChar(const char* text);
  // Copies the `length` bytes of `text` (NUL-free), which the caller has
  // measured already.
  sChar(const char* text, size_t length);
  ~sChar();

  sChar(const sChar&) = delete;
  sChar& operator=(const sChar&) = delete;

  // The text itself (not a copy), or NONE. Callers never write through it.
  char* Get() const { return str; }

  // Replaces the text by a copy of `text`; NONE makes the string absent.
  void Set(const char* text);

  // Appends a copy of `text`. NONE changes nothing; on an absent string this
  // is Set. The result lives in a new array sized to the joined text (in
  // whole words, see below).
  void Add(const char* text);

 private:
  char* str;
};

// The text of an sChar is word-padded: it starts on an 8-byte boundary and
// its storage runs on to the next multiple of 8 bytes past its
// terminator, every byte after the terminator zero. Names are compared,
// measured and ordered many times over a run, and so padded a text is read
// a word at a time by the functions below, never past its storage (nor
// past a byte that was not written). REQUIRES of each: every text named
// `padded` is the text of an sChar.

// The length of `padded`, as strlen gives it.
inline size_t PaddedLength(const char* padded) {
  for (size_t at = 0;; at += 8) {
    const uint64_t zeros = ZeroBytes(Load64(padded + at));
    if (zeros != 0)
      return at + FirstByte(zeros);
  }
}

// The order of two texts, as strcmp gives it (unsigned bytes): below zero
// when `a` comes first, zero when they are equal.
inline int ComparePadded(const char* a, const char* b) {
  for (size_t at = 0;; at += 8) {
    // While the words agree and neither text has ended, both go on.
    const uint64_t x = Load64(a + at);
    const uint64_t y = Load64(b + at);
    if (x != y)
      return BigEndian(x) < BigEndian(y) ? -1 : 1;
    if (ZeroBytes(x) != 0)
      return 0;
  }
}

// Whether `padded` is the `length` bytes of `text` (which holds no NUL byte
// and is read no further than them).
inline bool PaddedEquals(const char* padded, const char* text, size_t length) {
  size_t at = 0;
  // A word of `padded` is read only while the ones before matched bytes of
  // `text`, none of them zero, so `padded` goes on at least that far.
  for (; length - at >= 8; at += 8) {
    if (Load64(padded + at) != Load64(text + at))
      return false;
  }
  // The rest of `text`, zero-padded, against a word that must end there.
  return Load64(padded + at) == LoadUpTo8(text + at, length - at);
}

// The first eight bytes of `padded` as a big-endian integer, zero past its
// end (NamePrefix, in one load).
inline uint64_t PaddedPrefix(const char* padded) {
  return BigEndian(Load64(padded));
}

// Strips trailing spaces and line feeds in place; when the stripped run held
// a line feed, one line feed is left in its place.
void TrimRight(char* buffer);

// Strips leading spaces in place by moving the rest of the text forward.
void TrimLeft(char* buffer);

// Copies exactly `count` bytes (NULs included, no terminator written) and
// returns the source byte after the last one copied. A count of zero or
// below copies nothing and returns `source`.
const char* CopyBytes(char* destination, const char* source, int32_t count);

}  // namespace velmo

#endif  // VELMO_SCHAR_H_
