#include "velmo/csv_inf.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "velmo/none.h"

namespace velmo {

namespace {

const int32_t kMessageSize = 1024;
const int32_t kChunkSize = 1024;

// Item indexes whose column byte (65 + index) is still a byte value.
const int32_t kLastColumnIndex = 190;

}  // namespace

int32_t FileExists(const char* path) {
  if (path == NONE)
    return -1;
  FILE* file = fopen(path, "rt");
  if (file == nullptr)
    return -1;
  // A directory opens for reading on Linux but fails every read.
  struct stat info;
  bool readable = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
  fclose(file);
  return readable ? 0 : -1;
}

CsvInf_T::CsvInf_T(const char* path, const ReadOptions& options)
    : Printf_T(kMessageSize),
      xFgets_T(kChunkSize),
      inFile(options.stream),
      ownsFile(false),
      items(NONE),
      itemCapacity(0),
      itemCount(-1),
      lineNumber(0),
      endFlag(0),
      openError(1),
      fileName(NONE),
      reportCount(0) {
  SetStream(options.messages);
  if (inFile == nullptr && path != NONE) {
    inFile = fopen(path, "r");
    ownsFile = true;
  }
  // A directory opens for reading on Linux but fails every read.
  struct stat info;
  if (inFile != nullptr && fstat(fileno(inFile), &info) == 0 && S_ISDIR(info.st_mode)) {
    if (ownsFile)
      fclose(inFile);
    inFile = nullptr;
  }
  if (inFile == nullptr) {
    Printf("Csv File No Exist (File = %s)\n", path);
    return;
  }
  openError = 0;
  fileName = new sChar(path);
}

CsvInf_T::~CsvInf_T() {
  if (items != NONE)
    delete[] items;
  if (openError == 0) {
    if (ownsFile)
      fclose(inFile);
    delete fileName;
  }
}

const char* CsvInf_T::GetItem(int32_t index) const {
  if (index < 0 || index >= itemCount)
    return NONE;
  return items[index];
}

// Items point into the line buffer, which lives until the next read, so a
// record costs no allocation once the buffers have grown to fit.
void CsvInf_T::ClearItems() {
  if (itemCount > 0)
    itemCount = -1;
}

int32_t CsvInf_T::ReadRecord() {
  if (endFlag == 1)
    return -1;
  ClearItems();
  // Line numbers stop at the largest 32-bit value rather than overflow on
  // inputs of more than two billion lines.
  if (lineNumber < INT32_MAX)
    ++lineNumber;
  char* line = Gets(inFile);
  if (line == nullptr) {
    endFlag = 1;
    return -1;
  }

  // Clean by length, not by strlen: a NUL byte becomes a space like every
  // other control byte, and nothing after it is lost.
  // Printable ASCII bytes are never part of a double-byte character unless
  // they follow its first byte, which is handled together with it, so runs
  // of them are passed over without asking the tracker. The same pass
  // counts the items: every quote flips the quoting state, and commas
  // outside quotes separate. (A second byte is never a comma or a quote,
  // and cleaning makes neither, so the count is the cleaned line's.)
  size_t length = Length();
  int64_t count = 1;
  bool quoting = false;
  bool quoted = false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c <= 0x7E) {
      if (c == '"') {
        quoting = !quoting;
        quoted = true;
      } else if (c == ',' && !quoting) {
        ++count;
      }
      continue;
    }
    if (IsDoubleByte(line, static_cast<int64_t>(i))) {
      // A first byte: its second byte follows, and is kept too.
      IsDoubleByte(line, static_cast<int64_t>(i) + 1);
      ++i;
      continue;
    }
    line[i] = ' ';
  }
  // Trim the line: only spaces are left to trim once it is cleaned.
  size_t start = 0;
  size_t end = length;
  while (end > 0 && line[end - 1] == ' ')
    --end;
  while (start < end && line[start] == ' ')
    ++start;
  if (start == end) {
    itemCount = 0;
    return 0;
  }

  // A record holds at most INT32_MAX items; on a line of more commas than
  // that the rest of the line is dropped rather than overflow the count.
  if (count > INT32_MAX)
    count = INT32_MAX;
  if (count > itemCapacity) {
    if (items != NONE)
      delete[] items;
    itemCapacity = count > 2 * itemCapacity ? count : 2 * itemCapacity;
    items = new char*[static_cast<size_t>(itemCapacity)];
  }
  itemCount = static_cast<int32_t>(count);

  int64_t index = 0;
  if (!quoted) {
    // No quotes: every comma ends an item, and the comma becomes the
    // item's terminator.
    size_t itemStart = start;
    for (size_t at = start; at < end; ++at) {
      if (line[at] != ',')
        continue;
      if (index < count)
        StoreItem(line, itemStart, at, static_cast<int32_t>(index));
      ++index;
      itemStart = at + 1;
    }
    if (index < count)
      StoreItem(line, itemStart, end, static_cast<int32_t>(index));
    return 0;
  }

  // Split in one pass, in place. The second quote of a doubled pair inside
  // quotes is dropped by compacting the line as it is walked (write never
  // passes read); the comma that ends an item becomes its terminator.
  size_t write = start;
  size_t itemStart = start;
  quoting = false;
  for (size_t read = start; read < end; ++read) {
    char c = line[read];
    if (c == ',' && !quoting) {
      if (index < count)
        StoreItem(line, itemStart, write, static_cast<int32_t>(index));
      ++index;
      itemStart = ++write;
    } else if (c == '"' && quoting && read + 1 < end && line[read + 1] == '"') {
      line[write++] = '"';
      ++read;
    } else if (c == '"') {
      quoting = !quoting;
      line[write++] = ' ';
    } else {
      line[write++] = c;
    }
  }
  if (index < count)
    StoreItem(line, itemStart, write, static_cast<int32_t>(index));
  return 0;
}

// Makes line[from, to) item `index`, trimmed of blanks; NONE when nothing
// is left. Quotes that opened or closed quoting are blanks by now, so blanks
// just inside them go too.
void CsvInf_T::StoreItem(char* line, size_t from, size_t to, int32_t index) {
  while (from < to && line[from] == ' ')
    ++from;
  while (to > from && line[to - 1] == ' ')
    --to;
  line[to] = '\0';
  items[index] = from < to ? line + from : NONE;
}

void CsvInf_T::Error(const char* message, int32_t index) {
  ++reportCount;
  int column = index >= 0 && index <= kLastColumnIndex ? 65 + index : '?';
  if (index < 0 || index >= itemCount) {
    Printf("CSV File Read Error:%s  SEL=%c%d  FILE=%s", message, column,
           lineNumber, fileName->Get());
  } else if (items[index] == NONE) {
    Printf("CSV File Read Error:%s  SEL=%c%d  FILE=%s  SEL_DATA=NULL", message,
           column, lineNumber, fileName->Get());
  } else {
    Printf("CSV File Read Error:%s  SEL=%c%d  FILE=%s  SEL_DATA=%s", message,
           column, lineNumber, fileName->Get(), items[index]);
  }
}

}  // namespace velmo
