#include "velmo/first_item.h"

#include <cassert>
#include <cstring>
#include <memory>

#include "velmo/jis_inf.h"
#include "velmo/utf16.h"

namespace velmo {

namespace {

// The bytes of a stream after the translations every reading makes: CR
// dropped, the input ended at a 0x1A byte, a leading byte-order mark taken
// off (and UTF-16 after one turned into UTF-8). One byte can be looked at
// before it is taken.
class Bytes {
 public:
  explicit Bytes(FILE* input) : stream(input) {}

  // The next byte, or -1 at the end of the input.
  int Next() {
    int c = Peek();
    peeked = kNothing;
    return c;
  }

  int Peek() {
    if (peeked == kNothing)
      peeked = Read();
    return peeked;
  }

  // True once a byte-order mark has been taken off the start.
  bool HadByteOrderMark() const { return byteOrderMark; }

  // True once a read of the stream has failed (not its end).
  bool Failed() const { return failed; }

  // Reads the first block, so that a byte-order mark is known before the
  // first byte is looked at.
  void Start() { Fill(); }

 private:
  static const int kNothing = -2;

  int Read() {
    for (;;) {
      if (pos == end && !Fill())
        return -1;
      unsigned char c = static_cast<unsigned char>(block[pos++]);
      if (c == 0x1A) {
        ended = true;
        pos = end;
        return -1;
      }
      if (c != '\r')
        return c;
    }
  }

  bool Fill() {
    if (ended)
      return false;
    end = decoder == nullptr ? fread(block, 1, kBlockBytes, stream)
                             : decoder->ReadFrom(stream, raw, kBlockBytes, block);
    pos = 0;
    if (end == 0) {
      ended = true;
      failed = ferror(stream) != 0;
      return false;
    }
    if (!started) {
      // fread fills the block unless the input ends first, so a mark is
      // whole in the first block, as the line reader finds it.
      started = true;
      if (end >= 3 && memcmp(block, "\xEF\xBB\xBF", 3) == 0) {
        byteOrderMark = true;
        pos = 3;
      } else if (end >= 2 &&
                 (memcmp(block, "\xFF\xFE", 2) == 0 || memcmp(block, "\xFE\xFF", 2) == 0)) {
        // UTF-16, read as the UTF-8 it is turned into.
        byteOrderMark = true;
        decoder.reset(new Utf16Decoder_T(block[0] == '\xFE'));
        memcpy(raw, block + 2, end - 2);
        end = decoder->Decode(raw, end - 2, block);
      }
    }
    return true;
  }

  static const size_t kBlockBytes = 4096;

  FILE* stream;
  unsigned char raw[kBlockBytes];
  char block[Utf16Decoder_T::MostOut(kBlockBytes)];
  std::unique_ptr<Utf16Decoder_T> decoder;
  size_t pos = 0;
  size_t end = 0;
  int peeked = kNothing;
  bool started = false;
  bool ended = false;
  bool failed = false;
  bool byteOrderMark = false;
};

// The first item of one line, taken as the split takes it: quotes that
// open or close quoting and bytes that the cleaning turns into spaces are
// blanks, blanks at the item's ends are trimmed, inner ones kept.
class ItemScan {
 public:
  // A blank. Leading ones are dropped; the others are counted, to be kept
  // if text follows them.
  void Blank() {
    if (item.length > 0 && blanks <= FirstItem_T::kMostBytes)
      ++blanks;
  }

  // A byte of text below 0x80.
  void Text(char c) {
    if (item.length > 0) {
      for (; blanks > 0; --blanks)
        Keep(' ');
    }
    blanks = 0;
    Keep(c);
  }

  // A byte of text above 0x7F: the item is no short ASCII text.
  void Wide() { item.kind = FirstItem_T::kOther; }

  bool Decided() const { return item.kind == FirstItem_T::kOther; }
  bool Present() const { return item.kind == FirstItem_T::kOther || item.length > 0; }

  FirstItem_T Result() {
    if (item.kind != FirstItem_T::kOther)
      item.kind = FirstItem_T::kShort;
    item.text[item.length] = '\0';
    return item;
  }

 private:
  void Keep(char c) {
    if (item.length == FirstItem_T::kMostBytes)
      item.kind = FirstItem_T::kOther;
    else
      item.text[item.length++] = c;
  }

  FirstItem_T item;
  size_t blanks = 0;
};

enum class LineEnd { kItem, kEmpty, kInput };

// Reads one line up to the end of its first item (a comma outside quotes,
// the line's end or the input's) or until the item is known to be no short
// text. kItem: `scan` holds a present item; kEmpty: the line's first item
// is absent; kInput: so is it, and the input ended.
LineEnd ScanFirstItem(Bytes* bytes, bool utf8, ItemScan* scan) {
  bool quoting = false;
  for (;;) {
    const int c = bytes->Next();
    if (c < 0 || c == '\n' || (c == ',' && !quoting)) {
      if (scan->Present())
        return LineEnd::kItem;
      if (c == ',') {
        while (bytes->Peek() >= 0 && bytes->Peek() != '\n')
          bytes->Next();
        return bytes->Next() < 0 ? LineEnd::kInput : LineEnd::kEmpty;
      }
      return c < 0 ? LineEnd::kInput : LineEnd::kEmpty;
    }
    if (c == '"') {
      if (quoting && bytes->Peek() == '"') {
        bytes->Next();
        scan->Text('"');
      } else {
        quoting = !quoting;
        scan->Blank();
      }
    } else if (c > 0x20 && c < 0x7F) {
      scan->Text(static_cast<char>(c));
    } else if (c < 0x80) {
      scan->Blank();  // a space, a control byte, 0x7F
    } else if (utf8 ||
               (JisInf_T::IsFirstByte(static_cast<unsigned char>(c)) && bytes->Peek() >= 0 &&
                JisInf_T::IsSecondByte(static_cast<unsigned char>(bytes->Peek())))) {
      scan->Wide();
    } else {
      scan->Blank();  // a byte that is no part of a double-byte character
    }
    if (scan->Decided())
      return LineEnd::kItem;
  }
}

}  // namespace

FirstItem_T ReadFirstItem(FILE* stream, bool utf8) {
  assert(stream != nullptr);
  Bytes bytes(stream);
  bytes.Start();
  utf8 = utf8 || bytes.HadByteOrderMark();
  for (;;) {
    ItemScan scan;
    switch (ScanFirstItem(&bytes, utf8, &scan)) {
      case LineEnd::kItem:
        return scan.Result();
      case LineEnd::kInput: {
        FirstItem_T none;
        if (bytes.Failed())
          none.kind = FirstItem_T::kFailed;
        return none;
      }
      case LineEnd::kEmpty:
        break;
    }
  }
}

}  // namespace velmo
