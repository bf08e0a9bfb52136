// Fuzzes the record reader: the bytes are a file, read once the default
// way and once as UTF-8; every record is read and every item touched, and
// each item must be as the reader promises: absent, or a non-empty text
// with no blank at either end whose bytes are printable ASCII and whole
// characters of the reading (Shift-JIS pairs, or well-formed UTF-8).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "asserts_on.h"
#include "fuzz_input.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

using velmo::NONE;

namespace {

// Whether `item` holds only printable ASCII and whole double-byte pairs
// (the same lead and trail ranges as the reader's).
bool CleanShiftJis(const char* item, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(item[i]);
    if (c >= 0x20 && c <= 0x7E)
      continue;
    unsigned char next = static_cast<unsigned char>(item[i + 1]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
    bool trail = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
    if (!lead || !trail)
      return false;
    ++i;
  }
  return true;
}

// Whether `item` holds only printable ASCII and well-formed UTF-8: each
// sequence decodes to a scalar value (no surrogate, at most U+10FFFF) in
// its shortest form.
bool CleanUtf8(const char* item, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(item);
  for (size_t i = 0; i < length;) {
    unsigned char c = p[i];
    if (c >= 0x20 && c <= 0x7E) {
      ++i;
      continue;
    }
    size_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (size == 0 || c >= 0xF8 || i + size > length)
      return false;
    uint32_t value = c & (0x7F >> size);
    for (size_t k = 1; k < size; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      value = value << 6 | (p[i + k] & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += size;
  }
  return true;
}

void ReadAll(const char* path, bool utf8) {
  velmo::ReadOptions options;
  options.utf8 = utf8;
  velmo::CsvInf_T csv(path, options);
  if (csv.IsOpenError())
    abort();
  int32_t line = 0;
  while (csv.ReadRecord() != -1) {
    if (csv.LineNo() != ++line)
      abort();
    int32_t count = csv.ItemCount();
    if (count < 0)
      abort();
    for (int32_t i = 0; i < count; ++i) {
      const char* item = csv.GetItem(i);
      if (item == NONE)
        continue;
      size_t length = strlen(item);
      if (length == 0 || item[0] == ' ' || item[length - 1] == ' ')
        abort();
      if (!(csv.ReadsUtf8() ? CleanUtf8(item, length) : CleanShiftJis(item, length)))
        abort();
    }
    if (csv.GetItem(-1) != NONE || csv.GetItem(count) != NONE)
      abort();
    csv.Error("fuzz", count > 0 ? count - 1 : 0);
    csv.Error("fuzz", count);
    csv.Error("fuzz", -1);
  }
  // The end is final: no further record and no item, however often asked.
  if (csv.ReadRecord() != -1 || csv.ItemCount() > 0 || csv.GetItem(0) != NONE ||
      csv.LineNo() != line + 1)
    abort();
  if (utf8 && !csv.ReadsUtf8())
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = InputFile(data, size);
  ReadAll(path, false);
  ReadAll(path, true);
  return 0;
}
