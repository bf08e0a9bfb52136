// CellText_T: a field of the connection list or of the pin table as the
// text of a workbook's cell.
//
// The field's bytes (CSV quoting undone) are decoded to Unicode: read as
// UTF-8 they stand as they are; read as Shift-JIS (the default), each
// double-byte character is decoded as code page 932 decodes it
// (velmo::Cp932Text_T). The text is then escaped for the workbook, whose
// readers take "_xHHHH_" in a string for the character U+HHHH: so that a
// name shows as written, the first "_" of each "_x" + four hex digits + "_"
// in it is written as "_x005F_", and a character XML cannot hold (U+FFFE,
// U+FFFF) as its own "_xHHHH_".

#ifndef TAVRIN_CELL_TEXT_H_
#define TAVRIN_CELL_TEXT_H_

#include <cstddef>
#include <string>

#include "velmo/cp932_text.h"

class CellText_T {
 public:
  CellText_T() = default;
  CellText_T(const CellText_T&) = delete;
  CellText_T& operator=(const CellText_T&) = delete;

  // What a cell holds: the text to write (escaped, UTF-8), its length in
  // UTF-16 units (what a cell's limit counts), and the characters it shows
  // (for the column's width).
  struct Cell_T {
    const std::string* text;
    size_t units;
    size_t shown;
  };

  // The cell of the `length` bytes at `field`, read as UTF-8 when `utf8`;
  // its characters are counted only when `measured` (else `shown` is 0).
  // Valid until the next call.
  Cell_T Of(const char* field, size_t length, bool utf8, bool measured);

 private:
  Cell_T Escape(bool measured);

  velmo::Cp932Text_T cp932;
  std::string decoded;
  std::string escaped;
};

#endif  // TAVRIN_CELL_TEXT_H_
