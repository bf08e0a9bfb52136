// An owned, exactly sized copy of a NUL-terminated text, and the in-place
// text helpers the record reader uses to cut and trim items.

#ifndef VELMO_SCHAR_H_
#define VELMO_SCHAR_H_

#include <cstddef>
#include <cstdint>

#include "velmo/pool.h"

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
  // is Set. The result lives in a new array of exactly the joined length.
  void Add(const char* text);

 private:
  char* str;
};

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
