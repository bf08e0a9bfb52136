// Utf16Decoder_T: turns UTF-16 text, read in pieces of any size, into UTF-8.
//
// A surrogate pair is one character; any other surrogate unit becomes
// U+FFFD, and so does an odd last byte. Every other unit is its character,
// U+FEFF and control characters included: what the text means is for the
// reading of the UTF-8 to say.

#ifndef VELMO_UTF16_H_
#define VELMO_UTF16_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace velmo {

class Utf16Decoder_T {
 public:
  // Units in little-endian (FF FE) or big-endian (FE FF) byte order.
  explicit Utf16Decoder_T(bool bigEndianUnits) : bigEndian(bigEndianUnits) {}

  // The most bytes Decode() writes for `bytes` bytes, and Finish() at the
  // end.
  static constexpr size_t MostOut(size_t bytes) { return bytes / 2 * 3 + 6; }
  static const size_t kMostFinish = 6;

  // Decodes the `count` bytes at `in` into `out`, which holds at least
  // MostOut(count) bytes, and returns the bytes written; a byte or a unit
  // that the next piece completes is kept for it.
  size_t Decode(const unsigned char* in, size_t count, char* out);

  // The end of the text: what is kept becomes U+FFFD. Writes at most
  // kMostFinish bytes to `out`; returns them.
  size_t Finish(char* out);

  // Reads the next piece of `stream` through `raw` (room for `rawBytes`)
  // and decodes it into `out` (room for MostOut(rawBytes)): the bytes
  // written, or 0 at the end of the stream, once the end has been decoded
  // (Finish). A piece that decodes to nothing yet is followed by the next.
  size_t ReadFrom(FILE* stream, unsigned char* raw, size_t rawBytes, char* out);

 private:
  char* Put(uint32_t character, char* out);
  char* Take(uint32_t unit, char* out);

  const bool bigEndian;
  bool haveByte = false;     // a unit's first byte is kept
  unsigned char byte = 0;
  uint32_t highSurrogate = 0;  // a pair's first unit is kept (0: none)
  bool finished = false;       // ReadFrom has met the end
};

}  // namespace velmo

#endif  // VELMO_UTF16_H_
