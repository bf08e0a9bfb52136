// WorkbookSheet_T: one worksheet of the workbook (--format xlsx), written a
// row at a time from the lines the text formats write.
//
// Each line is a row (the sheet's first line its row 1), each CSV field of
// it a cell from column A on, in order, with its quoting undone; an empty
// field is an empty cell, and every other one a text cell (CellText_T): no
// number, date or formula is ever made of a name. On a listing's port line
// that holds as many entries as a line may, the last field is the cut-off
// mark, which is written as U+301C (WAVE DASH) in every reading.
//
// A sheet of a table (a "#list" or the pins) has its header row frozen and
// an autofilter over its header's columns. Every column is as wide as the
// longest text of its first 1,000 rows, from 8 to 60 characters.
//
// A line that would pass the limits of a worksheet (1,048,576 rows, 16,384
// columns, 32,767 UTF-16 units in a cell) is not written: the sheet is then
// refused, and nothing more is written to it.

#ifndef TAVRIN_WORKBOOK_SHEET_H_
#define TAVRIN_WORKBOOK_SHEET_H_

#include <xlsxwriter.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cell_text.h"
#include "workbook_library.h"

// The limits of a worksheet (smaller ones for tests).
struct SheetLimits_T {
  uint32_t rows = 1048576;
  uint32_t columns = 16384;
  size_t units = 32767;  // UTF-16 units in a cell
};

class WorkbookSheet_T {
 public:
  // A sheet on `sheet` (the workbook's, not owned), named `name`, written
  // through `library` (not owned); `table` when it is a table's.
  // REQUIRES: library->Loaded().
  WorkbookSheet_T(const WorkbookLibrary_T* library, lxw_worksheet* sheet, const std::string& name,
                  bool table, const SheetLimits_T& limits = SheetLimits_T());

  WorkbookSheet_T(const WorkbookSheet_T&) = delete;
  WorkbookSheet_T& operator=(const WorkbookSheet_T&) = delete;

  const std::string& Name() const { return name; }

  // A listing's port lines from now on hold at most `entries` entries (0:
  // no limit, and no mark).
  void SetMostEntries(int32_t entries) { mostEntries = entries; }

  // The line (`length` bytes, without its LF) as the next row, its fields
  // read as UTF-8 when `utf8`. False when the sheet is refused, by this
  // line or an earlier one.
  bool AddLine(const char* line, size_t length, bool utf8, CellText_T* cells);

  // The next row from `count` texts, one a cell from column A on, text i
  // read as UTF-8 when utf8[i]; an empty text is an empty cell. False as
  // for AddLine. REQUIRES: no text holds a NUL before its end.
  bool AddRow(const char* const* texts, const bool* utf8, size_t count, CellText_T* cells);

  // Sets the widths and the autofilter; called once, before the workbook
  // is closed.
  void Finish();

 private:
  // A cell of the row: its bytes, at `text` (into the line, or into
  // `unquoted` for a quoted field), and their reading.
  struct Field_T {
    const char* text;
    size_t length;
    bool utf8;
  };

  void SplitFields(const char* line, size_t length, bool utf8);
  // Writes `fields` as the next row.
  bool AddFields(CellText_T* cells);
  bool AddCell(uint32_t column, const char* text, size_t length, bool utf8, CellText_T* cells);

  const WorkbookLibrary_T* library;
  lxw_worksheet* sheet;
  const std::string name;
  const bool table;
  const SheetLimits_T limits;
  int32_t mostEntries = 0;
  uint32_t rows = 0;           // written
  uint16_t headerColumns = 0;  // fields of the first row
  bool refused = false;
  std::vector<size_t> widest;  // by column: the most characters shown
  std::vector<Field_T> fields;      // scratch: the row's cells
  std::string unquoted;             // scratch: quoted fields, unquoted
};

#endif  // TAVRIN_WORKBOOK_SHEET_H_
