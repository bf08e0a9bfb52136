#include "velmo/csv_inf.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "velmo/bits.h"
#include "velmo/none.h"
#include "velmo/stop_scan.h"
#include "velmo/system.h"
#include "velmo/xfgets.h"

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

struct ByteClasses {
  uint8_t of[256];
};

constexpr ByteClasses MakeClasses(bool utf8) {
  ByteClasses classes{};
  for (int c = 0; c < 256; ++c) {
    if (c == ',')
      classes.of[c] = kComma;
    else if (c == '"')
      classes.of[c] = kQuote;
    else if ((c >= 0x20 && c <= 0x7E) || (utf8 && c >= 0x80))
      classes.of[c] = kText;
    else
      classes.of[c] = kClean;
  }
  return classes;
}

// In the UTF-8 reading the line is cleaned before the split, so that every
// byte above 0x7F is text by then.
constexpr ByteClasses kShiftJisClasses = MakeClasses(false);
constexpr ByteClasses kUtf8Classes = MakeClasses(true);

// The continuation bytes that a UTF-8 sequence led by `lead` takes, 0 when
// no sequence starts with it (an ASCII or a continuation byte, C0, C1 or
// F5-FF), and in `low` and `high` the range of the first of them; the
// others are 80-BF.
size_t Utf8Follow(unsigned char lead, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0)
      *low = 0xA0;  // no overlong form
    if (lead == 0xED)
      *high = 0x9F;  // no surrogate
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0)
      *low = 0x90;  // no overlong form
    if (lead == 0xF4)
      *high = 0x8F;  // nothing past U+10FFFF
    return 3;
  }
  return 0;
}

// The UTF-8 sequence that starts with the byte at `p` (0x80 or above), of
// the bytes up to `end`: its length when it is well formed (`wellFormed`
// set), else the length of its maximal ill-formed subpart, the lead byte
// and the continuation bytes that could still have followed it.
size_t Utf8Sequence(const unsigned char* p, const unsigned char* end, bool* wellFormed) {
  unsigned char low;
  unsigned char high;
  const size_t follow = Utf8Follow(p[0], &low, &high);
  if (follow == 0) {
    *wellFormed = false;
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

// A run of bytes, one of the pieces of a text judged as UTF-8.
struct Piece {
  const unsigned char* bytes;
  size_t length;
};

// Whether the bytes of `first` followed by those of `second` are
// well-formed UTF-8 (every ASCII byte is, NUL included). Stops at the
// first byte that makes them ill formed.
bool IsWellFormedUtf8(Piece first, Piece second) {
  size_t follow = 0;  // continuation bytes still due
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  for (const Piece& piece : {first, second}) {
    for (size_t i = 0; i < piece.length; ++i) {
      const unsigned char c = piece.bytes[i];
      if (follow > 0) {
        if (c < low || c > high)
          return false;
        --follow;
        low = 0x80;
        high = 0xBF;
      } else if (c >= 0x80) {
        follow = Utf8Follow(c, &low, &high);
        if (follow == 0)
          return false;
      }
    }
  }
  return follow == 0;
}

// Half-width katakana: the single bytes 0xA1-0xDF of Shift-JIS.
bool IsHalfWidthKatakana(unsigned char c) {
  return c >= 0xA1 && c <= 0xDF;
}

// Whether the default reading turns half-width katakana into a space in
// text[from, to), from a place where no double-byte character is open,
// pairing bytes as the reader pairs them. text[to] is the line's
// terminator.
bool LosesKatakana(const char* text, size_t from, size_t to) {
  JisInf_T pairs;
  for (size_t i = from; i < to; ++i) {
    // Asked about every position in turn, as JisInf_T wants.
    if (pairs.IsDoubleByte(text, static_cast<int64_t>(i)) == 0 &&
        IsHalfWidthKatakana(static_cast<unsigned char>(text[i])))
      return true;
  }
  return false;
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

const uint8_t* SplitClasses(bool utf8) {
  return utf8 ? kUtf8Classes.of : kShiftJisClasses.of;
}

int32_t FileExists(const char* path) {
  if (path == NONE)
    return -1;
  FILE* file = sys::FileSystem_T::Default()->OpenToRead(path);
  if (file == nullptr)
    return -1;
  fclose(file);
  return 0;
}

CsvInf_T::CsvInf_T(const char* path, const ReadOptions& options)
    : Printf_T(kMessageSize),
      xFgets_T(kChunkSize),
      inFile(options.stream),
      ownsFile(false),
      items(NONE),
      itemLengths(nullptr),
      itemCapacity(0),
      itemCount(-1),
      hadQuote(false),
      lineForm(kUnjudged),
      lineNumber(0),
      endFlag(0),
      openError(1),
      fileName(NONE),
      utf8(options.utf8),
      lossWarnings(0),
      warnedOfReplacements(false),
      repaired(nullptr),
      repairedCapacity(0),
      reportCount(0) {
  SetStream(options.messages);
  if (path == NONE) {
    // No input is named: a stream handed over is left unread.
    inFile = nullptr;
  } else if (inFile == nullptr) {
    inFile = (options.files != nullptr ? options.files : sys::FileSystem_T::Default())
                 ->OpenToRead(path);
    ownsFile = true;
  }
  if (inFile == nullptr) {
    Printf("Csv File No Exist (File = %s)\n", path == NONE ? "NULL" : path);
    return;
  }
  openError = 0;
  fileName = new sChar(path);
}

CsvInf_T::~CsvInf_T() {
  if (items != NONE)
    delete[] items;
  delete[] itemLengths;
  delete[] repaired;
  if (openError == 0) {
    if (ownsFile)
      fclose(inFile);
    delete fileName;
  }
}

uint64_t CsvInf_T::InputBytes() const {
  return openError == 0 ? sys::FileBytes(inFile) : 0;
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
  size_t length = Length();
  if (utf8) {
    line = CleanUtf8(line, &length);
    Split(line, length, kUtf8Classes.of);
  } else {
    Split(line, length, kShiftJisClasses.of);
  }
  return 0;
}

// Makes text[from, to) the next item, trimmed of blanks; NONE when nothing
// is left. Items are counted in `itemCount` while the line is split.
inline void CsvInf_T::StoreItem(char* text, size_t from, size_t to) {
  if (itemCount == itemCapacity && !GrowItems())
    return;
  // Blanks at an item's ends are rare: one test passes over both ends.
  if (text[from] == ' ' || (to > from && text[to - 1] == ' ')) {
    while (from < to && text[from] == ' ')
      ++from;
    while (to > from && text[to - 1] == ' ')
      --to;
  }
  itemLengths[itemCount] = static_cast<uint32_t>(to - from);
  items[itemCount] = from < to ? text + from : NONE;
  ++itemCount;
  text[to] = '\0';
}

// Splits the line in place at the commas outside quotes, cleaning it on the
// way: each item is trimmed of blanks and gets its terminator where it
// ends. Until the first quote no byte moves; from there on SplitQuoted goes
// on. text[length] is the terminator, and the reader leaves room to read
// past it (see xFgets_T::kReadPast).
//
// The stops are taken in order, so the terminator is met before any byte
// past it; and no comma is the second byte of a double-byte character, so a
// comma is always an item's end.
void CsvInf_T::Split(char* text, size_t length, const uint8_t* classes) {
  itemCount = 0;
  hadQuote = false;
  lineForm = kUnjudged;
  size_t itemStart = 0;
  size_t at = 0;      // bytes before it are cleaned
  size_t block = 0;   // the 16 bytes whose stops are in hand
  uint32_t commas;
  uint32_t others;
  FindStops(text, classes, &commas, &others);
  for (;;) {
    while ((commas | others) == 0) {
      block += 16;
      FindStops(text + block, classes, &commas, &others);
    }
    const uint32_t stops = commas | others;
    const uint32_t first = stops & (0u - stops);
    const size_t stop = block + static_cast<size_t>(CountTrailingZeros32(stops));
    if ((commas & first) != 0) {
      commas ^= first;
      StoreItem(text, itemStart, stop);
      itemStart = stop + 1;
      continue;
    }
    others ^= first;
    // Passed over already: the second byte of a double-byte character.
    if (stop < at)
      continue;
    if (stop >= length)
      break;
    switch (classes[static_cast<unsigned char>(text[stop])]) {
      case kQuote:
        hadQuote = true;
        SplitQuoted(text, length, classes, itemStart, stop);
        return;
      case kClean:
        at = CleanByte(text, stop, stop, length);
        break;
      default:
        break;
    }
  }
  StoreItem(text, itemStart, length);
  // A line of blanks alone (no comma, no quote) is an empty record.
  if (itemCount == 1 && items[0] == NONE)
    itemCount = 0;
}

// The rest of a line from its first quote, at `read`. Every quote flips
// the quoting state; one that opens or closes quoting becomes a blank, and
// the second of a doubled pair inside quotes is dropped, by compacting the
// line as it is walked (write never passes read).
void CsvInf_T::SplitQuoted(char* text, size_t length, const uint8_t* classes, size_t itemStart,
                           size_t read) {
  size_t write = read;
  bool quoting = false;
  while (read < length) {
    char c = text[read];
    switch (classes[static_cast<unsigned char>(c)]) {
      case kText:
        text[write++] = c;
        ++read;
        break;
      case kComma:
        if (quoting) {
          text[write++] = c;
        } else {
          StoreItem(text, itemStart, write);
          itemStart = ++write;
        }
        ++read;
        break;
      case kQuote:
        if (quoting && read + 1 < length && text[read + 1] == '"') {
          text[write++] = '"';
          read += 2;
        } else {
          quoting = !quoting;
          text[write++] = ' ';
          ++read;
        }
        break;
      default: {
        size_t next = CleanByte(text, read, write, length);
        while (read < next)
          text[write++] = text[read++];
        break;
      }
    }
  }
  StoreItem(text, itemStart, write);
}

// Cleans the byte at `at` in the Shift-JIS reading: the first byte of a
// double-byte character is kept with its second byte; any other byte
// becomes a space. Returns the position after what it kept or cleaned.
// text[0, written) is what the split has left of the bytes before `at`,
// and text[length] the line's terminator.
size_t CsvInf_T::CleanByte(char* text, size_t at, size_t written, size_t length) {
  if (IsDoubleByte(text, static_cast<int64_t>(at))) {
    IsDoubleByte(text, static_cast<int64_t>(at) + 1);
    return at + 2;
  }
  // Nothing more to tell once both warnings are given.
  if (static_cast<unsigned char>(text[at]) >= 0x80 && lossWarnings != kBothWarned)
    NoteLostByte(text, at, written, length);
  text[at] = ' ';
  return at + 1;
}

// A byte 0x80-0xFF at `at` that the default reading loses while a warning
// of lost bytes is still due: gives the warnings it earns, the katakana one
// first. The line's form as UTF-8 is judged at its first such byte, as it
// was read: from `at` on its bytes are still those read, and
// text[0, written) differs from the bytes before `at` only in ASCII bytes
// (commas made terminators, control bytes and quotes made spaces, doubled
// quotes made one), as no byte 0x80-0xFF was lost before; so the two pieces
// together are UTF-8 just when the line is.
void CsvInf_T::NoteLostByte(const char* text, size_t at, size_t written, size_t length) {
  assert(written <= at && at < length);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (lineForm == kUnjudged) {
    lineForm = IsWellFormedUtf8(Piece{bytes, written}, Piece{bytes + at, length - at})
                   ? kWellFormed
                   : kIllFormed;
  }
  // A UTF-8 log read the default way loses the bytes of its characters:
  // those of the katakana range are no katakana then.
  const bool illFormed = lineForm == kIllFormed;
  if (illFormed && IsHalfWidthKatakana(bytes[at])) {
    if ((lossWarnings & kKatakanaWarned) == 0)
      WarnOfKatakana();
    return;
  }
  if ((lossWarnings & kSpacesWarned) != 0)
    return;
  // Katakana lost later on the line are told first.
  if (illFormed && (lossWarnings & kKatakanaWarned) == 0 && LosesKatakana(text, at + 1, length))
    WarnOfKatakana();
  WarnOfSpaces();
}

// Cleans a UTF-8 line: control bytes and 0x7F become spaces, and each
// ill-formed subpart becomes the three bytes of U+FFFD. A line of
// well-formed text is cleaned in place; from its first ill-formed byte on,
// it is written into `repaired`. Returns the cleaned line and its length,
// terminated.
char* CsvInf_T::CleanUtf8(char* line, size_t* lengthOut) {
  const size_t length = *lengthOut;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* end = bytes + length;
  char* out = line;  // where the cleaned bytes go; `line` until a repair
  size_t written = 0;
  for (size_t i = 0; i < length;) {
    unsigned char c = bytes[i];
    if (c < 0x80) {
      out[written++] = Printable(c) ? static_cast<char>(c) : ' ';
      ++i;
      continue;
    }
    bool wellFormed;
    size_t size = Utf8Sequence(bytes + i, end, &wellFormed);
    if (wellFormed) {
      memmove(out + written, line + i, size);
      written += size;
    } else {
      if (!warnedOfReplacements)
        WarnOfReplacements();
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
  *lengthOut = written;
  return out;
}

// `repaired` with room for `bytes` bytes, its old content lost, and room
// to read past them as past a line the reader hands out.
char* CsvInf_T::RepairBuffer(size_t bytes) {
  if (bytes > repairedCapacity) {
    size_t grown = repairedCapacity * 2 > bytes ? repairedCapacity * 2 : bytes;
    delete[] repaired;
    repaired = new char[grown + xFgets_T::kReadPast]();
    repairedCapacity = grown;
  }
  return repaired;
}

void CsvInf_T::WarnOfKatakana() {
  lossWarnings |= kKatakanaWarned;
  Printf("CSV File Read Warning:half-width katakana read as spaces  LINE=%d  FILE=%s", lineNumber,
         fileName->Get());
}

void CsvInf_T::WarnOfSpaces() {
  lossWarnings |= kSpacesWarned;
  Printf("CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS;"
         " for UTF-8 use --utf8)  LINE=%d  FILE=%s",
         lineNumber, fileName->Get());
}

void CsvInf_T::WarnOfReplacements() {
  warnedOfReplacements = true;
  Printf("CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=%d  FILE=%s", lineNumber,
         fileName->Get());
}

// Doubles the item array; false when a record holds INT32_MAX items, the
// most it can: the rest of such a line is dropped rather than overflow the
// count.
bool CsvInf_T::GrowItems() {
  if (itemCapacity == INT32_MAX)
    return false;
  int64_t grown = itemCapacity > 0 ? 2 * itemCapacity : 16;
  if (grown > INT32_MAX)
    grown = INT32_MAX;
  char** bigger = new char*[static_cast<size_t>(grown)];
  uint32_t* longer = new uint32_t[static_cast<size_t>(grown)];
  if (items != NONE) {
    memcpy(bigger, items, static_cast<size_t>(itemCount) * sizeof(char*));
    memcpy(longer, itemLengths, static_cast<size_t>(itemCount) * sizeof(uint32_t));
    delete[] items;
    delete[] itemLengths;
  }
  items = bigger;
  itemLengths = longer;
  itemCapacity = grown;
  return true;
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
    // The item is a name of the log: a console shows it as it was read.
    PrintfThenName(items[index], utf8, "CSV File Read Error:%s  SEL=%s%d  FILE=%s  SEL_DATA=",
                   message, column, lineNumber, fileName->Get());
  }
}

}  // namespace velmo
