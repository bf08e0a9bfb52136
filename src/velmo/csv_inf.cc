#include "velmo/csv_inf.h"

#include <sys/stat.h>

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

CsvInf_T::CsvInf_T(const char* path)
    : Printf_T(kMessageSize),
      xFgets_T(kChunkSize),
      inFile(nullptr),
      items(NONE),
      itemCount(-1),
      lineNumber(0),
      endFlag(0),
      openError(1),
      fileName(NONE) {
  if (FileExists(path) == -1) {
    Printf("Csv File No Exist (File = %s)\n", path);
    return;
  }
  inFile = fopen(path, "rt");
  if (inFile == nullptr) {
    // The file went away after it was found: the same as never there.
    Printf("Csv File No Exist (File = %s)\n", path);
    return;
  }
  openError = 0;
  fileName = new sChar(path);
}

CsvInf_T::~CsvInf_T() {
  if (openError == 0) {
    fclose(inFile);
    ClearItems();
    delete fileName;
  }
}

const char* CsvInf_T::GetItem(int32_t index) const {
  if (index < 0 || index >= itemCount)
    return NONE;
  return items[index];
}

void CsvInf_T::ClearItems() {
  if (items == NONE)
    return;
  for (int32_t i = 0; i < itemCount; ++i) {
    if (items[i] != NONE)
      delete[] items[i];
  }
  delete[] items;
  items = NONE;
  itemCount = -1;
}

int32_t CsvInf_T::ReadRecord() {
  if (endFlag == 1)
    return -1;
  ClearItems();
  ++lineNumber;
  char* line = Gets(inFile);
  if (line == nullptr) {
    endFlag = 1;
    return -1;
  }

  // Clean by length, not by strlen: a NUL byte becomes a space like every
  // other control byte, and nothing after it is lost.
  size_t length = Length();
  for (size_t i = 0; i < length; ++i) {
    if (IsDoubleByte(line, static_cast<int64_t>(i)))
      continue;
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c > 0x7E)
      line[i] = ' ';
  }
  TrimRight(line);
  TrimLeft(line);
  if (line[0] == '\0') {
    itemCount = 0;
    return 0;
  }

  // Every quote flips the quoting state; commas outside quotes separate.
  int64_t count = 1;
  bool quoting = false;
  for (const char* p = line; *p != '\0'; ++p) {
    if (*p == '"')
      quoting = !quoting;
    else if (*p == ',' && !quoting)
      ++count;
  }
  itemCount = static_cast<int32_t>(count);
  items = new char*[static_cast<size_t>(count)];
  for (int64_t i = 0; i < count; ++i)
    items[i] = NONE;

  // Split in one pass. The second quote of a doubled pair inside quotes is
  // dropped by compacting the line as it is walked (write never passes
  // read), so each item's bytes lie together at `start`.
  int32_t index = 0;
  size_t write = 0;
  size_t start = 0;
  quoting = false;
  for (size_t read = 0; line[read] != '\0'; ++read) {
    char c = line[read];
    if (c == ',' && !quoting) {
      StoreItem(line + start, index++, static_cast<int64_t>(write - start));
      start = write;
    } else if (c == '"' && quoting && line[read + 1] == '"') {
      line[write++] = '"';
      ++read;
    } else if (c == '"') {
      quoting = !quoting;
      line[write++] = ' ';
    } else {
      line[write++] = c;
    }
  }
  StoreItem(line + start, index, static_cast<int64_t>(write - start));
  return 0;
}

void CsvInf_T::StoreItem(const char* start, int32_t index, int64_t length) {
  if (index < 0 || index >= itemCount || length < 1)
    return;
  char* text = new char[static_cast<size_t>(length) + 1];
  memcpy(text, start, static_cast<size_t>(length));
  text[length] = '\0';
  TrimRight(text);
  TrimLeft(text);
  if (text[0] == '\0') {
    delete[] text;
    return;
  }
  items[index] = text;
}

void CsvInf_T::Error(const char* message, int32_t index) {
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
