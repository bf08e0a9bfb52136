// ChangeXlsx_T: the change list as a workbook (--format xlsx): one
// worksheet, "changes", whose first row is the list's header and each next
// one a change, a column a field, every cell text (see WorkbookSheet_T),
// the header frozen and an autofilter over its columns.
//
// A name is decoded by the reading of the log it comes from (the old net
// and a removed pin's part and pin by the earlier log's, the others by the
// later one's), so that two logs read differently both show as written.

#ifndef TAVRIN_CHANGE_XLSX_H_
#define TAVRIN_CHANGE_XLSX_H_

#include <string>

#include "change_writer.h"
#include "velmo/file_system.h"
#include "workbook.h"

class ChangeXlsx_T : public ChangeWriter_T {
 public:
  // For the output at `outPath`, its scratch file made by `files` (not
  // owned).
  ChangeXlsx_T(velmo::sys::FileSystem_T* files, const std::string& outPath);

  void Begin(const ChangeReadings_T& readings, TextSink_T* out) override;
  void Add(const Change_T& change, TextSink_T* out) override;
  bool Finish(TextSink_T* out, std::string* error) override;

 private:
  Workbook_T book;
  WorkbookSheet_T* sheet = nullptr;  // the book's, once begun
  ChangeReadings_T readings;
};

#endif  // TAVRIN_CHANGE_XLSX_H_
