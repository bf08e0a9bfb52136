/*
 * Passes change rows to one workbook sheet; Begin must come first, since it makes the sheet and
 * keeps the readings Add uses, and the sink is touched only in Finish.
 */
#include "change_xlsx.h"

#include <cassert>

ChangeXlsx_T::ChangeXlsx_T(velmo::sys::FileSystem_T* files, const std::string& outPath)
    : book(files, outPath) {}

void ChangeXlsx_T::Begin(const ChangeReadings_T& logReadings, TextSink_T*) {
  readings = logReadings;
  sheet = book.AddSheet("changes", true);
  static const bool kWords[kChangeColumnCount] = {true, true, true, true, true};
  book.AddRow(sheet, kChangeColumns, kWords, kChangeColumnCount);
}

void ChangeXlsx_T::Add(const Change_T& change, TextSink_T*) {
  const char* texts[kChangeColumnCount];
  bool utf8[kChangeColumnCount];
  for (int column = 0; column < kChangeColumnCount; ++column) {
    texts[column] = change.Field(column);
    // The kind's word falls to the later reading; being ASCII, it reads the same either way.
    utf8[column] = change.FromEarlier(column) ? readings.earlierUtf8 : readings.laterUtf8;
  }
  book.AddRow(sheet, texts, utf8, kChangeColumnCount);
}

bool ChangeXlsx_T::Finish(TextSink_T* out, std::string* error) {
  return book.Finish(out, error);
}
