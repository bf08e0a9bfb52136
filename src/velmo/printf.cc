/*
 * Formats each message into one heap buffer that is kept between calls and only grows, then hands
 * it to the system layer with the newline as a separate last write. A null stream ends a call
 * before anything is formatted.
 */
#include "velmo/printf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "velmo/system.h"

namespace velmo {

// A zero or negative size still gets one byte, room for the terminator set below.
Printf_T::Printf_T(int32_t size)
    : msgBuf(new char[size > 0 ? size : 1]),
      msgSize(size > 0 ? static_cast<size_t>(size) : 1),
      msgStream(stdout) {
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

bool Printf_T::Format(const char* format, va_list args) {
  if (msgStream == nullptr)
    return false;
  va_list again;
  // The first vsnprintf uses up `args`, so a second pass needs a copy taken beforehand.
  va_copy(again, args);
  int needed = vsnprintf(msgBuf, msgSize, format, args);
  if (needed < 0) {
    // A formatting error leaves an empty message, and the caller still prints its newline.
    msgBuf[0] = '\0';
  } else if (static_cast<size_t>(needed) >= msgSize) {
    // Too long for the buffer: grow it to fit and format again.
    size_t grown = static_cast<size_t>(needed) + 1;
    // At least doubling keeps regrowth rare: with 256 bytes, a 300-character message needs 301 and
    // gets 512.
    if (grown < 2 * msgSize)
      grown = 2 * msgSize;
    delete[] msgBuf;
    msgBuf = new char[grown];
    msgSize = grown;
    vsnprintf(msgBuf, msgSize, format, again);
  }
  va_end(again);
  return true;
}

void Printf_T::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printing = Format(format, args);
  va_end(args);
  if (printing)
    Print(msgBuf);
}

void Printf_T::PrintfThenName(const char* name, bool utf8, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printing = Format(format, args);
  va_end(args);
  if (!printing)
    return;
  // The name bypasses the buffer, so its length never makes it grow.
  sys::WriteMessage(msgStream, msgBuf, strlen(msgBuf));
  sys::WriteName(msgStream, name, strlen(name), utf8);
  sys::WriteMessage(msgStream, "\n", 1);
}

}  // namespace velmo
