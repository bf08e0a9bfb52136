// xFgets_T: reads whole lines of any length from a text stream.
//
// The stream is read as text in the same way on every platform: each CR byte
// is dropped wherever it stands, and a byte 0x1A ends the input (neither it
// nor anything after it is read). NUL bytes are kept as bytes of the line.
// A stream that begins with a UTF-16 byte-order mark (FF FE or FE FF) is
// turned into UTF-8 as it is read, before those translations, so that a
// byte of a 16-bit unit is never taken for a line end, a CR or the end.
//
// The stream is read in large blocks, and both translations are made once
// per block; a line that lies within one block is handed out where it is,
// without a copy.

#ifndef VELMO_XFGETS_H_
#define VELMO_XFGETS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "velmo/utf16.h"

namespace velmo {

class xFgets_T {
 public:
  // `size` is the starting capacity of the buffer for lines that span
  // blocks; longer lines grow it geometrically.
  explicit xFgets_T(int32_t size);
  ~xFgets_T();

  xFgets_T(const xFgets_T&) = delete;
  xFgets_T& operator=(const xFgets_T&) = delete;

  // The whole next line without its LF, followed by a terminator; an empty
  // text when the read finds nothing at all (which ends the input); null on
  // every call after the input has ended. The text is the caller's to change
  // (up to its terminator) until the next call. At least kReadPast bytes
  // after the terminator may be read (their values are not the line's), so
  // that a scan may look at a block of bytes at a time.
  char* Gets(FILE* stream);

  static const size_t kReadPast = 16;

  // Bytes in the line Gets last returned; it may hold NUL bytes, so its
  // length is not strlen's.
  size_t Length() const { return lineLength; }

  // 1 when the input ended because a read failed (an I/O error, not the end
  // of the file), else 0.
  int IsReadError() const { return readError; }

  // True once the first read has found a byte-order mark as the first bytes
  // of the stream: UTF-8 (EF BB BF), or UTF-16 (FF FE, FE FF), whose text is
  // handed out as UTF-8. The mark is not part of the first line.
  bool HadByteOrderMark() const { return byteOrderMark; }

 private:
  bool Fill(FILE* stream);
  size_t StartDecoding(size_t got);
  void Keep(const char* bytes, size_t count);

  char* lineBuf;
  uint8_t eofFlag;
  int32_t chunkSize;
  size_t lineCapacity;
  size_t lineLength;
  int readError;
  char* readBuf;    // the block read ahead from the stream
  size_t readPos;   // next unread byte in readBuf
  size_t readEnd;   // bytes held in readBuf
  bool started;     // the first block has been read
  bool byteOrderMark;
  bool lastBlock;   // a 0x1A byte ended the input in the block read last
  Utf16Decoder_T* decoder;  // owned; null unless the input is UTF-16
  unsigned char* rawBuf;    // the UTF-16 block read, before decoding
};

}  // namespace velmo

#endif  // VELMO_XFGETS_H_
