// TextSink_T: where the writers' text goes. The engine is one: its Put() is
// the one way out of a run.

#ifndef TAVRIN_TEXT_SINK_H_
#define TAVRIN_TEXT_SINK_H_

#include <cstddef>

class TextSink_T {
 public:
  // Writes the NUL-terminated `text` as it stands.
  virtual void Put(const char* text) = 0;

  // Writes the `length` bytes at `data` as they stand (a workbook's bytes,
  // NULs among them).
  virtual void PutBytes(const char* data, size_t length) = 0;

 protected:
  ~TextSink_T() = default;
};

#endif  // TAVRIN_TEXT_SINK_H_
