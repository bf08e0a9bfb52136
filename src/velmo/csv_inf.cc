#include "velmo/csv_inf.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "velmo/none.h"

namespace velmo {

namespace {

const int32_t kMessageSize = 1024;
const int32_t kChunkSize = 1024;

// The replacement character U+FFFD in UTF-8.
const char kReplacement[] = "\xEF\xBF\xBD";
const size_t kReplacementBytes = sizeof kReplacement - 1;

bool Printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

// The UTF-8 sequence that starts with the byte at `p` (0x80 or above), of
// the bytes up to `end`: its length when it is well formed (`wellFormed`
// set), else the length of its maximal ill-formed subpart, the lead byte
// and the continuation bytes that could still have followed it.
size_t Utf8Sequence(const unsigned char* p, const unsigned char* end, bool* wellFormed) {
  const unsigned char lead = p[0];
  size_t follow = 0;
  // The range of the first continuation byte; the others are 80-BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    if (lead == 0xE0)
      low = 0xA0;  // no overlong form
    if (lead == 0xED)
      high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3;
    if (lead == 0xF0)
      low = 0x90;  // no overlong form
    if (lead == 0xF4)
      high = 0x8F;  // nothing past U+10FFFF
  } else {
    *wellFormed = false;  // a continuation byte, C0, C1 or F5-FF alone
    return 1;
  }
  size_t length = 1;
  while (length <= follow && p + length < end && p[length] >= low && p[length] <= high) {
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  *wellFormed = length == follow + 1;
  return length;
}

}  // namespace

char* ColumnName(int32_t index, char* name) {
  if (index < 0) {
    strcpy(name, "?");
    return name;
  }
  // Bijective base 26: 25 is Z, 26 is AA, 701 is ZZ, 702 is AAA.
  char reversed[kColumnNameSize];
  size_t length = 0;
  for (int64_t rest = index; rest >= 0; rest = rest / 26 - 1)
    reversed[length++] = static_cast<char>('A' + rest % 26);
  for (size_t i = 0; i < length; ++i)
    name[i] = reversed[length - 1 - i];
  name[length] = '\0';
  return name;
}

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
      utf8(options.utf8),
      warned(false),
      repaired(nullptr),
      repairedCapacity(0),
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
  delete[] repaired;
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

// Items point into the line, which lives until the next read, so a record
// costs no allocation once the buffers have grown to fit.
int32_t CsvInf_T::ReadRecord() {
  if (endFlag == 1)
    return -1;
  if (itemCount > 0)
    itemCount = -1;
  // Line numbers stop at the largest 32-bit value rather than overflow on
  // inputs of more than two billion lines.
  if (lineNumber < INT32_MAX)
    ++lineNumber;
  char* line = Gets(inFile);
  if (line == nullptr) {
    endFlag = 1;
    return -1;
  }
  if (HadByteOrderMark())
    utf8 = true;
  // By length, not by strlen: a NUL byte is a control byte like any other,
  // and nothing after it is lost.
  CleanLine clean = utf8 ? CleanUtf8(line, Length()) : CleanShiftJis(line, Length());

  // Only spaces are left to trim once the line is cleaned.
  size_t start = 0;
  size_t end = clean.length;
  while (end > 0 && clean.text[end - 1] == ' ')
    --end;
  while (start < end && clean.text[start] == ' ')
    ++start;
  if (start == end) {
    itemCount = 0;
    return 0;
  }
  MakeItems(clean.count);
  if (clean.quoted)
    SplitQuoted(clean.text, start, end);
  else
    SplitPlain(clean.text, start, end);
  return 0;
}

// Cleans the line in place and counts its items: every quote flips the
// quoting state, and commas outside quotes separate. Printable ASCII bytes
// are never part of a double-byte character unless they follow its first
// byte, which is handled together with it, so runs of them are passed over
// without asking the tracker. (A second byte is never a comma or a quote,
// and cleaning makes neither, so the count is the cleaned line's.)
CsvInf_T::CleanLine CsvInf_T::CleanShiftJis(char* line, size_t length) {
  CleanLine clean{line, length, 1, false};
  bool quoting = false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (Printable(c)) {
      if (c == '"') {
        quoting = !quoting;
        clean.quoted = true;
      } else if (c == ',' && !quoting) {
        ++clean.count;
      }
      continue;
    }
    if (IsDoubleByte(line, static_cast<int64_t>(i))) {
      // A first byte: its second byte follows, and is kept too.
      IsDoubleByte(line, static_cast<int64_t>(i) + 1);
      ++i;
      continue;
    }
    if (c >= 0x80 && !warned)
      WarnOfSpaces();
    line[i] = ' ';
  }
  return clean;
}

// Cleans a UTF-8 line and counts its items as CleanShiftJis does. A line of
// well-formed text is cleaned in place; from its first ill-formed byte on,
// it is written into `repaired`, where each ill-formed subpart takes the
// three bytes of U+FFFD.
CsvInf_T::CleanLine CsvInf_T::CleanUtf8(char* line, size_t length) {
  CleanLine clean{line, 0, 1, false};
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* end = bytes + length;
  char* out = line;  // where the cleaned bytes go; `line` until a repair
  size_t written = 0;
  bool quoting = false;
  for (size_t i = 0; i < length;) {
    unsigned char c = bytes[i];
    if (Printable(c)) {
      if (c == '"') {
        quoting = !quoting;
        clean.quoted = true;
      } else if (c == ',' && !quoting) {
        ++clean.count;
      }
      out[written++] = static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out[written++] = ' ';
      ++i;
      continue;
    }
    bool wellFormed;
    size_t size = Utf8Sequence(bytes + i, end, &wellFormed);
    if (wellFormed) {
      memmove(out + written, line + i, size);
      written += size;
    } else {
      if (out == line) {
        // Every byte left may become three.
        out = RepairBuffer(written + 3 * (length - i) + 1);
        memcpy(out, line, written);
      }
      memcpy(out + written, kReplacement, kReplacementBytes);
      written += kReplacementBytes;
    }
    i += size;
  }
  out[written] = '\0';
  clean.text = out;
  clean.length = written;
  return clean;
}

// `repaired` with room for `bytes` bytes, its old content lost.
char* CsvInf_T::RepairBuffer(size_t bytes) {
  if (bytes > repairedCapacity) {
    size_t grown = repairedCapacity * 2 > bytes ? repairedCapacity * 2 : bytes;
    delete[] repaired;
    repaired = new char[grown];
    repairedCapacity = grown;
  }
  return repaired;
}

void CsvInf_T::WarnOfSpaces() {
  warned = true;
  Printf("CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS;"
         " for UTF-8 use --utf8)  LINE=%d  FILE=%s",
         lineNumber, fileName->Get());
}

// Room for `count` items. A record holds at most INT32_MAX of them; on a
// line of more commas than that the rest of the line is dropped rather
// than overflow the count.
void CsvInf_T::MakeItems(int64_t count) {
  if (count > INT32_MAX)
    count = INT32_MAX;
  if (count > itemCapacity) {
    if (items != NONE)
      delete[] items;
    itemCapacity = count > 2 * itemCapacity ? count : 2 * itemCapacity;
    items = new char*[static_cast<size_t>(itemCapacity)];
  }
  itemCount = static_cast<int32_t>(count);
}

// A line without quotes: every comma ends an item, and the comma becomes
// the item's terminator.
void CsvInf_T::SplitPlain(char* text, size_t start, size_t end) {
  int64_t index = 0;
  size_t itemStart = start;
  for (size_t at = start; at < end; ++at) {
    if (text[at] != ',')
      continue;
    StoreItem(text, itemStart, at, index++);
    itemStart = at + 1;
  }
  StoreItem(text, itemStart, end, index);
}

// A line with quotes, split in one pass, in place. The second quote of a
// doubled pair inside quotes is dropped by compacting the line as it is
// walked (write never passes read); a quote that opens or closes quoting
// becomes a blank; the comma that ends an item becomes its terminator.
void CsvInf_T::SplitQuoted(char* text, size_t start, size_t end) {
  int64_t index = 0;
  size_t write = start;
  size_t itemStart = start;
  bool quoting = false;
  for (size_t read = start; read < end; ++read) {
    char c = text[read];
    if (c == ',' && !quoting) {
      StoreItem(text, itemStart, write, index++);
      itemStart = ++write;
    } else if (c == '"' && quoting && read + 1 < end && text[read + 1] == '"') {
      text[write++] = '"';
      ++read;
    } else if (c == '"') {
      quoting = !quoting;
      text[write++] = ' ';
    } else {
      text[write++] = c;
    }
  }
  StoreItem(text, itemStart, write, index);
}

// Makes text[from, to) item `index`, trimmed of blanks; NONE when nothing
// is left. Items past the count (a record cut at INT32_MAX) are dropped.
void CsvInf_T::StoreItem(char* text, size_t from, size_t to, int64_t index) {
  if (index >= itemCount)
    return;
  while (from < to && text[from] == ' ')
    ++from;
  while (to > from && text[to - 1] == ' ')
    --to;
  text[to] = '\0';
  items[index] = from < to ? text + from : NONE;
}

void CsvInf_T::Error(const char* message, int32_t index) {
  ++reportCount;
  char column[kColumnNameSize];
  ColumnName(index, column);
  if (index < 0 || index >= itemCount) {
    Printf("CSV File Read Error:%s  SEL=%s%d  FILE=%s", message, column, lineNumber,
           fileName->Get());
  } else if (items[index] == NONE) {
    Printf("CSV File Read Error:%s  SEL=%s%d  FILE=%s  SEL_DATA=NULL", message, column,
           lineNumber, fileName->Get());
  } else {
    Printf("CSV File Read Error:%s  SEL=%s%d  FILE=%s  SEL_DATA=%s", message, column,
           lineNumber, fileName->Get(), items[index]);
  }
}

}  // namespace velmo
