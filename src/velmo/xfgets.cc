#include "velmo/xfgets.h"

#include <cstring>

namespace velmo {

namespace {

const size_t kReadBlock = 64 * 1024;

}  // namespace

xFgets_T::xFgets_T(int32_t size)
    : lineBuf(nullptr),
      eofFlag(0),
      chunkSize(size > 0 ? size : 1),
      lineCapacity(0),
      lineLength(0),
      readError(0),
      readBuf(nullptr),
      readPos(0),
      readEnd(0),
      started(false),
      byteOrderMark(false) {}

xFgets_T::~xFgets_T() {
  delete[] lineBuf;
  delete[] readBuf;
}

// Reads the next block; false at the end of the input or on a read error.
bool xFgets_T::Fill(FILE* stream) {
  if (readBuf == nullptr)
    readBuf = new char[kReadBlock];
  readPos = 0;
  readEnd = fread(readBuf, 1, kReadBlock, stream);
  if (!started) {
    // fread fills the block unless the input ends first, so a mark is
    // whole in the first block.
    started = true;
    if (readEnd >= 3 && memcmp(readBuf, "\xEF\xBB\xBF", 3) == 0) {
      byteOrderMark = true;
      readPos = 3;
    }
  }
  if (readEnd > 0)
    return true;
  if (ferror(stream))
    readError = 1;
  return false;
}

// Appends bytes to the line, dropping every CR.
void xFgets_T::Append(const char* bytes, size_t count) {
  if (lineLength + count > lineCapacity) {
    // Double the buffer so that a line of any length costs linear time.
    size_t grown = lineCapacity;
    while (lineLength + count > grown)
      grown *= 2;
    char* bigger = new char[grown + 1];
    memcpy(bigger, lineBuf, lineLength);
    delete[] lineBuf;
    lineBuf = bigger;
    lineCapacity = grown;
  }
  const char* end = bytes + count;
  while (bytes < end) {
    const char* cr = static_cast<const char*>(memchr(bytes, '\r', end - bytes));
    const char* stop = cr != nullptr ? cr : end;
    memcpy(lineBuf + lineLength, bytes, stop - bytes);
    lineLength += stop - bytes;
    bytes = stop + (cr != nullptr ? 1 : 0);
  }
}

char* xFgets_T::Gets(FILE* stream) {
  if (eofFlag)
    return nullptr;
  if (lineBuf == nullptr) {
    lineCapacity = static_cast<size_t>(chunkSize);
    lineBuf = new char[lineCapacity + 1];
  }
  lineLength = 0;
  for (;;) {
    if (readPos == readEnd && !Fill(stream)) {
      eofFlag = 1;
      break;
    }
    const char* start = readBuf + readPos;
    size_t available = readEnd - readPos;
    const char* lf = static_cast<const char*>(memchr(start, '\n', available));
    size_t take = lf != nullptr ? static_cast<size_t>(lf - start) + 1 : available;
    // A 0x1A byte ends the input: neither it nor anything after it is read.
    const char* sub = static_cast<const char*>(memchr(start, 0x1A, take));
    if (sub != nullptr)
      take = static_cast<size_t>(sub - start);
    Append(start, take);
    readPos += take;
    if (sub != nullptr) {
      eofFlag = 1;
      break;
    }
    if (lf != nullptr)
      break;
  }
  lineBuf[lineLength] = '\0';
  return lineBuf;
}

}  // namespace velmo
