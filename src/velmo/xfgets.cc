#include "velmo/xfgets.h"

#include <cstring>

namespace velmo {

namespace {

const size_t kReadBlock = 64 * 1024;

// Removes every CR byte from bytes[0, count) in place; returns the bytes
// left.
size_t DropCarriageReturns(char* bytes, size_t count) {
  char* cr = static_cast<char*>(memchr(bytes, '\r', count));
  if (cr == nullptr)
    return count;
  char* write = cr;
  for (const char* read = cr + 1; read < bytes + count; ++read) {
    if (*read != '\r')
      *write++ = *read;
  }
  return static_cast<size_t>(write - bytes);
}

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
      byteOrderMark(false),
      lastBlock(false),
      decoder(nullptr),
      rawBuf(nullptr) {}

xFgets_T::~xFgets_T() {
  delete[] lineBuf;
  delete[] readBuf;
  delete[] rawBuf;
  delete decoder;
}

// Reads the next block and makes its translations; false at the end of the
// input (or on a read error). A block may be empty once translated.
bool xFgets_T::Fill(FILE* stream) {
  if (lastBlock)
    return false;
  if (readBuf == nullptr)
    readBuf = new char[kReadBlock + kReadPast]();
  size_t got = decoder != nullptr ? decoder->ReadFrom(stream, rawBuf, kReadBlock, readBuf)
                                  : fread(readBuf, 1, kReadBlock, stream);
  if (got == 0) {
    if (ferror(stream))
      readError = 1;
    return false;
  }
  size_t from = 0;
  if (!started) {
    // fread fills the block unless the input ends first, so a mark is
    // whole in the first block.
    started = true;
    if (got >= 3 && memcmp(readBuf, "\xEF\xBB\xBF", 3) == 0) {
      byteOrderMark = true;
      from = 3;
    } else if (got >= 2 && (memcmp(readBuf, "\xFF\xFE", 2) == 0 ||
                            memcmp(readBuf, "\xFE\xFF", 2) == 0)) {
      byteOrderMark = true;
      got = StartDecoding(got);
    }
  }
  // A 0x1A byte ends the input: neither it nor anything after it is read.
  const char* sub = static_cast<const char*>(memchr(readBuf + from, 0x1A, got - from));
  if (sub != nullptr) {
    got = static_cast<size_t>(sub - readBuf);
    lastBlock = true;
  }
  readPos = from;
  readEnd = from + DropCarriageReturns(readBuf + from, got - from);
  return true;
}

// The first block, `got` bytes, began with a UTF-16 mark: from here on the
// input is read as UTF-16 and turned into UTF-8 block by block. Returns the
// UTF-8 of the rest of the block, now in readBuf.
size_t xFgets_T::StartDecoding(size_t got) {
  decoder = new Utf16Decoder_T(readBuf[0] == '\xFE');
  rawBuf = new unsigned char[kReadBlock];
  memcpy(rawBuf, readBuf + 2, got - 2);
  delete[] readBuf;
  readBuf = new char[Utf16Decoder_T::MostOut(kReadBlock) + kReadPast]();
  return decoder->Decode(rawBuf, got - 2, readBuf);
}

// Appends bytes to the line kept in `lineBuf`.
void xFgets_T::Keep(const char* bytes, size_t count) {
  if (count == 0)
    return;
  if (lineLength + count > lineCapacity) {
    // Double the buffer so that a line of any length costs linear time.
    size_t grown = lineCapacity > 0 ? lineCapacity : static_cast<size_t>(chunkSize);
    while (lineLength + count > grown)
      grown *= 2;
    char* bigger = new char[grown + 1 + kReadPast]();
    if (lineLength > 0)
      memcpy(bigger, lineBuf, lineLength);  // lineBuf is null until it first grows
    delete[] lineBuf;
    lineBuf = bigger;
    lineCapacity = grown;
  }
  memcpy(lineBuf + lineLength, bytes, count);
  lineLength += count;
}

char* xFgets_T::Gets(FILE* stream) {
  if (eofFlag)
    return nullptr;
  lineLength = 0;
  bool kept = false;  // the line's start is in lineBuf
  for (;;) {
    while (readPos == readEnd) {
      if (!Fill(stream)) {
        eofFlag = 1;
        if (lineBuf == nullptr) {
          lineCapacity = static_cast<size_t>(chunkSize);
          lineBuf = new char[lineCapacity + 1 + kReadPast]();
        }
        lineBuf[lineLength] = '\0';
        return lineBuf;
      }
    }
    char* start = readBuf + readPos;
    size_t available = readEnd - readPos;
    char* lf = static_cast<char*>(memchr(start, '\n', available));
    if (lf != nullptr && !kept) {
      // The whole line lies in the block: handed out where it is, its LF
      // made its terminator.
      *lf = '\0';
      lineLength = static_cast<size_t>(lf - start);
      readPos += lineLength + 1;
      return start;
    }
    size_t take = lf != nullptr ? static_cast<size_t>(lf - start) : available;
    Keep(start, take);
    kept = true;
    readPos += take;
    if (lf != nullptr) {
      ++readPos;
      lineBuf[lineLength] = '\0';
      return lineBuf;
    }
  }
}

}  // namespace velmo
