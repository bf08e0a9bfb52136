// Fuzzes the record reader: the bytes are a file; every record is read and
// every item touched, and each item must be as the reader promises: absent,
// or a non-empty text with no blank at either end whose bytes are printable
// ASCII or Shift-JIS double-byte characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

using velmo::NONE;

namespace {

// Whether `item` holds only printable ASCII and whole double-byte pairs
// (the same lead and trail ranges as the reader's).
bool CleanBytes(const char* item, size_t length) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmo::CsvInf_T csv(InputFile(data, size));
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
      if (!CleanBytes(item, length))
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
  return 0;
}
