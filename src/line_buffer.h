// LineBuffer_T: a growable text in which the listings build their output
// before handing it to Put(). It holds no storage until text is added, then
// doubles its capacity when full, so a text of any length is built in time
// linear in its length and an empty one costs nothing.
//
// Names are written as CSV fields: a field that holds a comma or a double
// quote is written between double quotes with each inner double quote
// doubled; every other field is written exactly as it stands. This keeps
// every later column of a line in place for names like "/USB&HDMI,WiFi".

#ifndef TAVRIN_LINE_BUFFER_H_
#define TAVRIN_LINE_BUFFER_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "velmo/copy_short.h"

class LineBuffer_T {
 public:
  LineBuffer_T();
  ~LineBuffer_T();

  LineBuffer_T(LineBuffer_T&& other) noexcept;
  LineBuffer_T(const LineBuffer_T&) = delete;
  LineBuffer_T& operator=(const LineBuffer_T&) = delete;

  // The text so far, NUL-terminated (the terminator is written here, not
  // by every addition).
  const char* Get() {
    text[length] = '\0';
    return text;
  }
  // The text so far, not terminated: its first Length() bytes.
  const char* Data() const { return text; }
  size_t Length() const { return length; }
  bool Empty() const { return length == 0; }

  // Empties the text, keeping the capacity.
  void Clear();

  // Makes room for `bytes` more at once: a hint of what is to come, which
  // spares the copies of growing step by step (the buffer grows past it
  // as needed either way).
  void Reserve(size_t bytes) {
    if (length + bytes + kRoom > capacity)
      Grow(bytes);
  }

  // Appends `bytes` as they stand.
  void Add(const char* bytes);
  void Add(const char* bytes, size_t count) {
    if (length + count + kRoom > capacity)
      Grow(count);
    velmo::CopyShort(text + length, bytes, count);
    length += count;
  }

  // Appends pieces of at most a known total size: a writer made with
  // `most` makes room for up to `most` bytes once, then copies the pieces
  // in, keeping the text's end in hand rather than in the buffer; the text
  // ends where the writer left off when it is destroyed. REQUIRES: the
  // pieces come to at most `most` bytes (each Add checks), and nothing else
  // is added to the buffer while the writer lives.
  class Writer_T {
   public:
    Writer_T(LineBuffer_T* buffer, size_t most) : line(buffer) {
      if (line->length + most + kRoom > line->capacity)
        line->Grow(most);
      end = line->text + line->length;
      limit = end + most;
    }
    ~Writer_T() { line->length = static_cast<size_t>(end - line->text); }

    Writer_T(const Writer_T&) = delete;
    Writer_T& operator=(const Writer_T&) = delete;

    void Add(const char* bytes, size_t count) {
      assert(count <= static_cast<size_t>(limit - end));
      velmo::CopyShort(end, bytes, count);
      end += count;
    }
    void Add(char byte) {
      assert(end < limit);
      *end++ = byte;
    }

   private:
    LineBuffer_T* line;
    char* end;
    char* limit;  // the room made: `most` bytes
  };

  // Appends `name` as one CSV field.
  void AddField(const char* name);

  // Appends the two names joined by `separator` as one CSV field: quoted as
  // a whole when either name needs quotes.
  void AddField(const char* first, char separator, const char* second);

 private:
  // The room kept past the end, for the terminator.
  static const size_t kRoom = 1;

  // Makes room for `more` bytes and kRoom past them.
  void Grow(size_t more);
  void AddEscaped(const char* name);

  char* text;
  size_t length;
  size_t capacity;
};

// True when `name` holds a comma or a double quote.
bool NeedsQuotes(const char* name);

// The length of `name` when it is written as it stands (it holds no comma
// and no double quote), else SIZE_MAX.
size_t PlainLength(const char* name);

#endif  // TAVRIN_LINE_BUFFER_H_
