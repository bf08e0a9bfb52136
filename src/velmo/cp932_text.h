// Cp932Text_T: a name read the default (Shift-JIS) way, as UTF-8.
//
// The default reading keeps ASCII and double-byte characters (a first byte
// 0x81-0x9F or 0xE0-0xEF and a second byte 0x40-0x7E or 0x80-0xFC, as
// JisInf_T tells them); every other byte became a space. Here each
// double-byte character is decoded as Windows code page 932 decodes it,
// through the system's own converter (sys::CodePage932_T), and a pair
// that the code page does not map, or a byte above 0x7F in no pair, becomes
// U+FFFD. The system is asked once per character: what it answers is kept.

#ifndef VELMO_CP932_TEXT_H_
#define VELMO_CP932_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "velmo/system.h"

namespace velmo {

class Cp932Text_T {
 public:
  Cp932Text_T() = default;
  Cp932Text_T(const Cp932Text_T&) = delete;
  Cp932Text_T& operator=(const Cp932Text_T&) = delete;

  // Appends the `length` bytes at `text` to `utf8`, decoded.
  void AppendUtf8(const char* text, size_t length, std::string* utf8);

  // The code point of the double-byte character `first`, `second`.
  // REQUIRES: `first` and `second` make one (JisInf_T's bytes).
  uint32_t CodePointOf(unsigned char first, unsigned char second);

 private:
  std::vector<uint32_t> known;  // by pair, 0 until asked
  std::unique_ptr<sys::CodePage932_T> system;  // from the first asked
};

// Appends the UTF-8 form of the code point `c` (below 0x110000) to `out`.
void AppendUtf8Of(uint32_t c, std::string* out);

}  // namespace velmo

#endif  // VELMO_CP932_TEXT_H_
