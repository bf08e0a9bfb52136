// JisInf_T: recognises Shift-JIS double-byte characters in a text, so that
// they survive the cleaning of a line byte by byte.

#ifndef VELMO_JIS_INF_H_
#define VELMO_JIS_INF_H_

#include <cstdint>

namespace velmo {

class JisInf_T {
 public:
  JisInf_T() : jisState(0) {}

  // The bytes that open a double-byte character, and those that may close
  // one.
  static bool IsFirstByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
  }
  static bool IsSecondByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
  }

  // Asked about positions 0, 1, 2 ... of one text in turn: 1 when the byte
  // at `i` is the first byte of a double-byte character (0x81-0x9F or
  // 0xE0-0xEF followed by 0x40-0x7E or 0x80-0xFC) or the second byte of the
  // one found just before; else 0. Reads text[i + 1], which at the last
  // position is the terminator, so a pass always ends with the state clear.
  uint8_t IsDoubleByte(const char* text, int64_t i) {
    if (jisState) {
      jisState = 0;
      return 1;
    }
    unsigned char first = static_cast<unsigned char>(text[i]);
    if (first < 0x81)
      return 0;
    if (IsFirstByte(first) && IsSecondByte(static_cast<unsigned char>(text[i + 1]))) {
      jisState = 1;
      return 1;
    }
    return 0;
  }

 private:
  uint8_t jisState;
};

}  // namespace velmo

#endif  // VELMO_JIS_INF_H_
