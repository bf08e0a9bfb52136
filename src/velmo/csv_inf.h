// CsvInf_T: the CSV record reader.
//
// Reads a text file one line at a time and hands out each line as a record:
// an array of item texts. Items are split at commas outside double quotes
// (a doubled quote inside quotes is one quote character), trimmed of
// blanks, and an empty item is NONE. CR bytes are dropped and a 0x1A byte
// ends the input (see xFgets_T).
//
// Two readings of the bytes:
// - Shift-JIS (the default): a double-byte character passes whole, and
//   every other byte outside 0x20-0x7E reads as a space. Bytes 0x80-0xFF
//   lost this way get two warnings, each once a run: one at the first line
//   that loses half-width katakana (a byte 0xA1-0xDF) and is not
//   well-formed UTF-8, and one at the first line that loses any other byte
//   0x80-0xFF (on a well-formed UTF-8 line, a UTF-8 log read the default
//   way, the katakana range too). A line that earns both gets the katakana
//   one first. A line is judged as read: without its CR bytes, NUL bytes
//   included.
// - UTF-8 (ReadOptions::utf8, or a byte-order mark as the input's first
//   bytes: EF BB BF, or FF FE and FE FF, whose UTF-16 is turned into UTF-8
//   as it is read): a well-formed sequence of two to four bytes passes
//   whole; each maximal ill-formed subpart becomes U+FFFD (EF BF BD), and
//   the first line where that happens gets one warning for the run: names
//   that differ only in such bytes can become one (Shift-JIS 93 FC 31 and
//   97 CD 31 both read as U+FFFD U+FFFD 1). Control bytes and 0x7F read as
//   spaces, as in the default reading.
// Neither reading ever makes a comma, a quote or a blank of a byte above
// 0x7F.
//
// Calling order: construct on a path; when IsOpenError() is 1, destroy the
// reader without calling anything else. Otherwise call ReadRecord() until it
// returns -1, reading each record with ItemCount(), GetItem() and Error().
//
// The input is opened once and that stream is read: a FIFO or a pipe loses
// nothing to a check of whether it exists.

#ifndef VELMO_CSV_INF_H_
#define VELMO_CSV_INF_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "velmo/file_system.h"
#include "velmo/jis_inf.h"
#include "velmo/none.h"
#include "velmo/printf.h"
#include "velmo/schar.h"
#include "velmo/xfgets.h"

namespace velmo {

// 0 when `path` names a file that can be opened for reading, -1 otherwise
// (also for NONE and for a directory, which opens but cannot be read).
int32_t FileExists(const char* path);

// How a reader reads and where it reports.
struct ReadOptions {
  // The missing-file message, the warning and the read-error reports;
  // null: none.
  FILE* messages = stdout;
  // An open stream to read instead of opening the path, which then only
  // names the input in reports. Borrowed: the reader does not close it.
  FILE* stream = nullptr;
  // Read the input as UTF-8 rather than Shift-JIS.
  bool utf8 = false;
  // The files the path is opened in; null: the running system's.
  sys::FileSystem_T* files = nullptr;
};

// The class of each of the 256 byte values (a ByteClass, velmo/stop_scan.h)
// by which the reader splits a line in the UTF-8 reading (`utf8`), whose
// line has been cleaned before, or in the default one. The table is the
// reader's own and lives as long as the program.
const uint8_t* SplitClasses(bool utf8);

// The name of the column of item `index`, as a spreadsheet names it: A to
// Z, then AA, AB ... ZZ, AAA ... ("?" below 0). `name` holds at least
// kColumnNameSize bytes; returns it.
const size_t kColumnNameSize = 8;
char* ColumnName(int32_t index, char* name);

class CsvInf_T : public Printf_T, public xFgets_T, public JisInf_T {
 public:
  // Opens `path` (or takes options.stream). When it cannot be opened or is
  // a directory, prints "Csv File No Exist (File = path)" and an empty line,
  // and IsOpenError() gives 1. A `path` of NONE names no input: the reader
  // does not open (it leaves options.stream unread), and the message shows
  // it as "NULL", as the reports show an absent item.
  explicit CsvInf_T(const char* path, const ReadOptions& options = ReadOptions());
  ~CsvInf_T();

  // Reads, cleans and splits the next line: 0 when a record was read (it may
  // have no items), -1 at the end of the input.
  int32_t ReadRecord();

  // The number of items of the current record: 0 for an empty line, -1
  // before the first record. Once ReadRecord() has returned -1 it is -1
  // when the last record had items, and stays 0 after an empty last record
  // (the one a final LF gives); GetItem() gives NONE either way.
  int32_t ItemCount() const { return itemCount; }

  // Item `index` of the current record, or NONE when it is empty or the
  // index is out of range. The text belongs to the reader until the next
  // ReadRecord().
  const char* GetItem(int32_t index) const {
    return index < 0 || index >= itemCount ? NONE : items[index];
  }

  // The length of item `index` (as strlen would give it); 0 when it is
  // empty or the index is out of range.
  size_t ItemLength(int32_t index) const {
    return index < 0 || index >= itemCount ? 0 : itemLengths[index];
  }

  // Every item of the current record at once, for a walk of them without a
  // range test per item: Items()[i] is GetItem(i) and ItemLengths()[i] is
  // ItemLength(i), for 0 <= i < ItemCount().
  const char* const* Items() const { return items; }
  const uint32_t* ItemLengths() const { return itemLengths; }

  // True when the current record's line held a quote. Only then may an
  // item hold a comma or a quote: without one, every item can be written
  // to a CSV file as it stands.
  bool HadQuote() const { return hadQuote; }

  // Prints the read-error report for item `index` of the current line:
  // "CSV File Read Error:message  SEL=<column><line>  FILE=<path>" followed
  // by "  SEL_DATA=<item>" (or "  SEL_DATA=NULL" for an empty item) when the
  // index is in range; the column as ColumnName() gives it.
  void Error(const char* message, int32_t index);

  int32_t IsOpenError() const { return openError; }
  int32_t LineNo() const { return lineNumber; }

  // True when the input is read as UTF-8: asked for, or found from a
  // byte-order mark once the first line is read.
  bool ReadsUtf8() const { return utf8; }

  // The number of read-error reports made through Error().
  int64_t ReportCount() const { return reportCount; }

  // The size in bytes of the input when it is a regular file; 0 for any
  // other (a pipe, standard input from a terminal) and when none is open.
  // A hint of how much the reader will read.
  uint64_t InputBytes() const;

 private:
  char* CleanUtf8(char* line, size_t* length);
  char* RepairBuffer(size_t bytes);
  void NoteLostByte(const char* text, size_t at, size_t written, size_t length);
  void WarnOfKatakana();
  void WarnOfSpaces();
  void WarnOfReplacements();
  size_t CleanByte(char* text, size_t at, size_t written, size_t length);
  void Split(char* text, size_t length, const uint8_t* classes);
  void SplitQuoted(char* text, size_t length, const uint8_t* classes, size_t itemStart,
                   size_t read);
  void StoreItem(char* text, size_t from, size_t to);
  bool GrowItems();

  FILE* inFile;
  bool ownsFile;
  char** items;
  uint32_t* itemLengths;  // beside `items`
  int64_t itemCapacity;
  int32_t itemCount;
  bool hadQuote;
  // The current line's form as UTF-8, judged at the first byte 0x80-0xFF
  // it loses in the default reading while a warning of lost bytes is due.
  enum LineForm : uint8_t { kUnjudged, kWellFormed, kIllFormed };
  LineForm lineForm;
  int32_t lineNumber;
  int32_t endFlag;
  int32_t openError;
  sChar* fileName;
  bool utf8;
  // The warnings of bytes the default reading lost that were given.
  static const uint8_t kKatakanaWarned = 1;
  static const uint8_t kSpacesWarned = 2;
  static const uint8_t kBothWarned = kKatakanaWarned | kSpacesWarned;
  uint8_t lossWarnings;
  bool warnedOfReplacements;  // the warning of bytes read as U+FFFD was given
  char* repaired;     // a UTF-8 line made longer by its repair
  size_t repairedCapacity;
  int64_t reportCount;
};

}  // namespace velmo

#endif  // VELMO_CSV_INF_H_
