// Workbook_T: an Office Open XML workbook made for the output, its sheets
// added and written a row at a time, its bytes handed to the output at the
// end (the workbook formats: XlsxFormat_T, ChangeXlsx_T).
//
// It is written by libxlsxwriter in its constant-memory mode, assembled at
// the end of the run by the library into a scratch file (see
// velmo::sys::ScratchFile_T) whose folder the library's own temporary files
// share. The same rows give the same bytes: nothing of the clock is in the
// file. A row that would pass a worksheet's limits refuses its sheet (see
// WorkbookSheet_T), and the workbook then fails.

#ifndef TAVRIN_WORKBOOK_H_
#define TAVRIN_WORKBOOK_H_

#include <xlsxwriter.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cell_text.h"
#include "text_sink.h"
#include "velmo/file_system.h"
#include "workbook_library.h"
#include "workbook_sheet.h"

class Workbook_T {
 public:
  // A workbook for the output at `outPath` ("-": standard output), whose
  // scratch file `files` makes (not owned). Nothing is made before the
  // first sheet.
  Workbook_T(velmo::sys::FileSystem_T* files, const std::string& outPath);
  ~Workbook_T();

  Workbook_T(const Workbook_T&) = delete;
  Workbook_T& operator=(const Workbook_T&) = delete;

  // A new last sheet named `name` (a table's when `table`: see
  // WorkbookSheet_T), owned by the workbook; null when the workbook has
  // failed or fails now.
  WorkbookSheet_T* AddSheet(const std::string& name, bool table);

  // The line (without its LF) as the next row of `sheet` (null: nowhere),
  // read as WorkbookSheet_T::AddLine reads it.
  void AddLine(WorkbookSheet_T* sheet, const char* line, size_t length, bool utf8);

  // The texts as the next row of `sheet` (null: nowhere), as
  // WorkbookSheet_T::AddRow takes them.
  void AddRow(WorkbookSheet_T* sheet, const char* const* texts, const bool* utf8, size_t count);

  // After the last row: each sheet's widths and autofilter, then the
  // workbook's bytes to `out`. False when the workbook failed or cannot be
  // written; `error` is then the message of a refused sheet, or empty.
  // REQUIRES: called once, after a sheet was added.
  bool Finish(TextSink_T* out, std::string* error);

 private:
  bool Open();
  bool Close(TextSink_T* out);

  WorkbookLibrary_T library;         // loaded with the workbook
  velmo::sys::FileSystem_T* files;
  std::string outPath;
  CellText_T cells;
  std::unique_ptr<velmo::sys::ScratchFile_T> scratch;
  lxw_workbook* workbook = nullptr;  // owned, until closed
  std::vector<std::unique_ptr<WorkbookSheet_T>> sheets;
  bool broken = false;               // the workbook failed, or a sheet was refused
  std::string refusedSheet;          // the sheet refused, if one was
};

#endif  // TAVRIN_WORKBOOK_H_
