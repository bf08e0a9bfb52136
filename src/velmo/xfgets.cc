#include "velmo/xfgets.h"

#include <cstring>

namespace velmo {

xFgets_T::xFgets_T(int32_t size)
    : lineBuf(nullptr),
      eofFlag(0),
      chunkSize(size > 0 ? size : 1),
      lineCapacity(0),
      lineLength(0),
      readError(0) {}

xFgets_T::~xFgets_T() {
  delete[] lineBuf;
}

char* xFgets_T::Gets(FILE* stream) {
  if (eofFlag)
    return nullptr;
  if (lineBuf == nullptr) {
    lineCapacity = static_cast<size_t>(chunkSize);
    lineBuf = new char[lineCapacity + 1];
  }
  size_t length = 0;
  for (;;) {
    int c = getc_unlocked(stream);
    if (c == EOF) {
      eofFlag = 1;
      if (ferror(stream))
        readError = 1;
      break;
    }
    if (c == '\r')
      continue;
    if (c == 0x1A) {
      eofFlag = 1;
      break;
    }
    if (length == lineCapacity) {
      // Double the buffer so that a line of any length costs linear time.
      size_t grown = 2 * lineCapacity;
      char* bigger = new char[grown + 1];
      memcpy(bigger, lineBuf, length);
      delete[] lineBuf;
      lineBuf = bigger;
      lineCapacity = grown;
    }
    lineBuf[length++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  lineBuf[length] = '\0';
  lineLength = length;
  return lineBuf;
}

}  // namespace velmo
