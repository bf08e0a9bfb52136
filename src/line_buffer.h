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

  // The text so far, NUL-terminated.
  const char* Get() const { return text; }
  size_t Length() const { return length; }
  bool Empty() const { return length == 0; }

  // Empties the text, keeping the capacity.
  void Clear();

  // Appends `bytes` as they stand.
  void Add(const char* bytes);
  void Add(const char* bytes, size_t count) {
    if (length + count >= capacity)
      Grow(count);
    velmo::CopyShort(text + length, bytes, count);
    length += count;
    text[length] = '\0';
  }

  // Appends `name` as one CSV field.
  void AddField(const char* name);

  // Appends the two names joined by `separator` as one CSV field: quoted as
  // a whole when either name needs quotes.
  void AddField(const char* first, char separator, const char* second);

 private:
  void Grow(size_t more);
  void AddEscaped(const char* name);

  char* text;
  size_t length;
  size_t capacity;
};

// True when `name` holds a comma or a double quote.
bool NeedsQuotes(const char* name);

#endif  // TAVRIN_LINE_BUFFER_H_
