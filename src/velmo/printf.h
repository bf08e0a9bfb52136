// Printf_T: formats messages and prints them, one line each, on the stream
// chosen for messages (standard output unless set otherwise).

#ifndef VELMO_PRINTF_H_
#define VELMO_PRINTF_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Has g++ and clang check the arguments of a printf-like function.
#if defined(__GNUC__) || defined(__clang__)
#define VELMO_PRINTF_FORMAT(formatAt, argumentsAt) \
  __attribute__((format(printf, formatAt, argumentsAt)))
#else
#define VELMO_PRINTF_FORMAT(formatAt, argumentsAt)
#endif

namespace velmo {

class Printf_T {
 public:
  // `size` is the message buffer's starting size; a longer message grows it,
  // so no message is ever cut.
  explicit Printf_T(int32_t size);
  ~Printf_T();

  Printf_T(const Printf_T&) = delete;
  Printf_T& operator=(const Printf_T&) = delete;

  // Where messages go from now on; null prints nothing.
  void SetStream(FILE* stream) { msgStream = stream; }

  // Writes `text` and a newline to the message stream.
  void Print(const char* text);

  // Formats like printf into the message buffer, then Prints it.
  void Printf(const char* format, ...) VELMO_PRINTF_FORMAT(2, 3);

  // Formats like Printf, then writes `name`, text read from the input as
  // UTF-8 (`utf8`) or Shift-JIS, and the newline: the same bytes as Printf
  // with the name as its last argument, but a console shows the name as
  // the run read it (sys::WriteName).
  void PrintfThenName(const char* name, bool utf8, const char* format, ...)
      VELMO_PRINTF_FORMAT(4, 5);

 private:
  // Formats `format` with `args` into the message buffer, grown to fit;
  // false, and nothing formatted, when messages go nowhere.
  bool Format(const char* format, va_list args);

  char* msgBuf;
  size_t msgSize;
  FILE* msgStream;
};

}  // namespace velmo

#endif  // VELMO_PRINTF_H_
