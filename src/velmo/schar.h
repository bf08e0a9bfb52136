// An owned copy of a NUL-terminated text, sized to it in whole words; the
// word-at-a-time reading of such texts; the comparison of names; and the
// in-place text helpers the record reader uses to cut and trim items.

#ifndef VELMO_SCHAR_H_
#define VELMO_SCHAR_H_

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "velmo/none.h"
#include "velmo/pool.h"
#include "velmo/words.h"

namespace velmo {

class PaddedText_T;

// sChar holds either no text (NONE) or its own heap copy of one. The absent
// and the empty text are different states, and every operation keeps them
// apart. An sChar is never copied: its owner holds it through one pointer.
//
// Its text is word-padded: it starts on an 8-byte boundary and its storage
// runs on to the next multiple of 8 bytes past its terminator, every byte
// after the terminator zero. Names are compared, measured and ordered many
// times over a run, and so padded a text is read a word at a time, never
// past its storage (PaddedText_T). Nothing writes into it but the sChar:
// freeing it finds its size from the word that holds its terminator.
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

  // The text itself (not a copy), or NONE; to be read only.
  const char* Get() const { return str; }

  // The text, to be read a word at a time. REQUIRES: the text is present.
  inline PaddedText_T Padded() const;

  // Replaces the text by a copy of `text`; NONE makes the string absent.
  void Set(const char* text);

  // Appends a copy of `text`. NONE changes nothing; on an absent string this
  // is Set. The result lives in a new array sized to the joined text (in
  // whole words).
  void Add(const char* text);

 private:
  char* str;
};

// The text of an sChar, word-padded (see above), read a word at a time. Only
// an sChar hands one out, so no other text can reach these readings, and
// through one a text can only be read.
class PaddedText_T {
 public:
  const char* Text() const { return text; }

  // The length, as strlen gives it.
  size_t Length() const {
    for (size_t at = 0;; at += 8) {
      const uint64_t zeros = ZeroBytes(Load64(text + at));
      if (zeros != 0)
        return at + FirstByte(zeros);
    }
  }

  // Whether the text is the `length` bytes of `bytes` (which hold no NUL
  // byte and are read no further than `length`).
  bool Equals(const char* bytes, size_t length) const {
    size_t at = 0;
    // A word of the text is read only while the ones before matched bytes
    // of `bytes`, none of them zero, so the text goes on at least that far.
    for (; length - at >= 8; at += 8) {
      if (Load64(text + at) != Load64(bytes + at))
        return false;
    }
    // The rest of `bytes`, zero-padded, against a word that must end there.
    return Load64(text + at) == LoadUpTo8(bytes + at, length - at);
  }

  // The first eight bytes, zero past the end, as a big-endian integer: such
  // integers compare as the texts' first eight bytes do, as unsigned values,
  // so they order names in all but the few cases where they are equal.
  uint64_t Prefix() const { return BigEndian(Load64(text)); }

 private:
  friend class sChar;
  explicit PaddedText_T(const char* padded) : text(padded) {}

  const char* text;
};

inline PaddedText_T sChar::Padded() const {
  assert(str != NONE);
  return PaddedText_T(str);
}

// The order of two names, as strcmp gives it (unsigned bytes): below zero
// when `a` comes first, zero when they are equal. The one comparison of
// names: the lists' name ordering and every sort of names use it.
inline int CompareNames(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  while (*x == *y && *x != '\0') {
    ++x;
    ++y;
  }
  return *x == *y ? 0 : (*x < *y ? -1 : 1);
}

// The name of a named record: its first field points to the sChar that
// holds it. Lists with the name ordering, the name index and the sort by
// name read records so; each record type checks that layout where it is
// defined.
inline const sChar* NameOf(const void* record) {
  return *static_cast<const sChar* const*>(record);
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
