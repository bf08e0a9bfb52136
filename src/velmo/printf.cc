/*
 * Formats each message into one owned buffer, kept between calls, and passes the text and its
 * newline on as two writes.
 */
#include "velmo/printf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "velmo/system.h"

namespace velmo {

Printf_T::Printf_T(int32_t size)
    : msgBuf(new char[size > 0 ? size : 1]),
      msgSize(size > 0 ? static_cast<size_t>(size) : 1),
      msgStream(stdout) {
  // Even a size of zero or below leaves one byte for this terminator.
  msgBuf[0] = '\0';
}

Printf_T::~Printf_T() {
  delete[] msgBuf;
}

void Printf_T::Print(const char* text) {
  if (msgStream == nullptr)
    return;
  sys::WriteMessage(msgStream, text, strlen(text));
  sys::WriteMessage(msgStream, "\n", 1);
}

void Printf_T::Printf(const char* format, ...) {
  if (msgStream == nullptr)
    return;
  va_list args;
  va_start(args, format);
  int needed = vsnprintf(msgBuf, msgSize, format, args);
  va_end(args);
  if (needed < 0) {
    // After a formatting error, Print still writes an empty line.
    msgBuf[0] = '\0';
  } else if (static_cast<size_t>(needed) >= msgSize) {
    // Too long for the buffer: grow it to fit and format again.
    size_t grown = static_cast<size_t>(needed) + 1;
    // At least doubling keeps regrowth rare: 20 characters in a 16-byte buffer need 21 bytes and
    // get 32.
    if (grown < 2 * msgSize)
      grown = 2 * msgSize;
    delete[] msgBuf;
    msgBuf = new char[grown];
    msgSize = grown;
    // The first vsnprintf consumed args, so the list must be restarted.
    va_start(args, format);
    vsnprintf(msgBuf, msgSize, format, args);
    va_end(args);
  }
  Print(msgBuf);
}

}  // namespace velmo
