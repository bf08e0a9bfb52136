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

// sChar holds either no text (NONE) or its own copy of one. The absent and
// the empty text are different states, and every operation keeps them
// apart. An sChar is never copied (nor moved): its owner holds it through
// one pointer.
//
// Its text is word-padded: it starts on an 8-byte boundary and its storage
// runs on to the next multiple of 8 bytes past its terminator, every byte
// after the terminator zero. Names are compared, measured and ordered many
// times over a run, and so padded a text is read a word at a time, never
// past its storage (PaddedText_T). A text of fewer than 8 bytes (most
// names) is held in the object itself, in its second word, and costs no
// storage of its own; a longer one comes from a pool (the shared one, or
// its owner's), which the second word then names. Nothing writes into the
// text but the sChar: freeing it finds its size from the word that holds
// its terminator.
class sChar : public PoolObject {
 public:
  // Copies `text`; NONE gives an absent string.
  explicit sChar(const char* text);
  // Copies the `length` bytes of `text` (NUL-free), which the caller has
  // measured already.
  sChar(const char* text, size_t length);
  // The same, a longer text taken from `pool` (which outlives the sChar):
  // a name of the pool's owner. Such a name is fixed once made.
  sChar(Pool_T* pool, const char* text, size_t length);
  ~sChar();

  sChar(const sChar&) = delete;
  sChar& operator=(const sChar&) = delete;

  // The text itself (not a copy), or NONE; to be read only.
  const char* Get() const { return str; }

  // The text, to be read a word at a time. REQUIRES: the text is present.
  inline PaddedText_T Padded() const;

  // Replaces the text by a copy of `text`; NONE makes the string absent.
  // REQUIRES: the sChar was not made in an owner's pool.
  void Set(const char* text);

  // Appends a copy of `text`. NONE changes nothing; on an absent string this
  // is Set. The result lives in new storage sized to the joined text (in
  // whole words). REQUIRES: the sChar was not made in an owner's pool.
  void Add(const char* text);

  // The longest text held in the object itself.
  static const size_t kHeldBytes = 7;

 private:
  bool Holds() const { return str == held.text; }
  void Store(Pool_T* pool, const char* text, size_t length);
  void Release();

  char* str;  // the text: held.text, storage of held.pool, or NONE
  union {
    char text[kHeldBytes + 1];  // a short text, word-padded
    Pool_T* pool;               // else: where a longer one's storage is
  } held;
};

// Two words: a short name costs no more than its pointer and the one word
// of storage it took before it was held inside.
static_assert(sizeof(sChar) == 16, "an sChar is its text pointer and one word");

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
