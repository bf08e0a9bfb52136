// ReadFirstItem: what the first record of a CSV text begins with, read in
// constant memory.
//
// It reads a stream as CsvInf_T reads it (CR bytes dropped, a 0x1A byte
// ends the input, a byte-order mark at the start selects the UTF-8 reading,
// of UTF-16 turned into UTF-8 after FF FE or FE FF, bytes cleaned, quotes
// and blanks as the split takes them) up to the end of the first item of the first record whose first
// item is present, and no further. Only a short item's text is kept, so a
// file of any size, with or without line ends, costs a few KiB: enough to
// tell whether an existing file is a netlist log before it is replaced.

#ifndef VELMO_FIRST_ITEM_H_
#define VELMO_FIRST_ITEM_H_

#include <cstddef>
#include <cstdio>

namespace velmo {

struct FirstItem_T {
  // The longest item whose text is kept.
  static const size_t kMostBytes = 16;
  enum Kind {
    kNone,    // no record has a present first item
    kShort,   // the item is `text`: at most kMostBytes bytes, all below 0x80
    kOther,   // the item is longer, or holds a byte above 0x7F
    kFailed,  // a read of the stream failed before the item was known
  };
  Kind kind = kNone;
  size_t length = 0;
  char text[kMostBytes + 1] = {};
};

// The first present first item of `stream`, read from where the stream
// stands; `utf8` as ReadOptions::utf8. REQUIRES: `stream` open for reading.
FirstItem_T ReadFirstItem(FILE* stream, bool utf8);

}  // namespace velmo

#endif  // VELMO_FIRST_ITEM_H_
