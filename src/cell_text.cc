#include "cell_text.h"

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text[at, at + 7) is "_x" + four hex digits + "_".
bool IsEscapeAt(const std::string& text, size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
    return false;
  for (size_t i = at + 2; i < at + 6; ++i) {
    if (!IsHex(text[i]))
      return false;
  }
  return true;
}

// Whether the `length` bytes at `text` hold nothing to escape: no "_x"
// and no EF BF BE or EF BF BF (only 0xEF leads those).
bool Plain(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if ((c == '_' && i + 1 < length && text[i + 1] == 'x') || c == '\xEF')
      return false;
  }
  return true;
}

// The UTF-16 units and characters of well-formed UTF-8.
void Count(const std::string& text, size_t* units, size_t* shown) {
  *units = 0;
  *shown = 0;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80)
      continue;
    ++*shown;
    *units += byte >= 0xF0 ? 2 : 1;
  }
}

}  // namespace

CellText_T::Cell_T CellText_T::Of(const char* field, size_t length, bool utf8, bool measured) {
  // Most names are ASCII, or UTF-8 to write as they are: copied once.
  bool ascii = true;
  for (size_t i = 0; i < length && ascii; ++i)
    ascii = static_cast<unsigned char>(field[i]) < 0x80;
  if ((utf8 || ascii) && Plain(field, length)) {
    escaped.assign(field, length);
    size_t units = length;
    size_t shown = 0;
    // A UTF-16 unit takes at least one byte of UTF-8: a field no longer
    // than a cell holds fits in one.
    if (measured || length > 32767)
      Count(escaped, &units, &shown);
    return Cell_T{&escaped, units, shown};
  }
  decoded.clear();
  if (utf8)
    decoded.assign(field, length);
  else
    cp932.AppendUtf8(field, length, &decoded);
  return Escape(measured);
}

CellText_T::Cell_T CellText_T::Escape(bool measured) {
  escaped.clear();
  for (size_t at = 0; at < decoded.size();) {
    const unsigned char c = static_cast<unsigned char>(decoded[at]);
    if (IsEscapeAt(decoded, at)) {
      escaped += "_x005F_";
      ++at;
      continue;
    }
    // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
    if (c == 0xEF && at + 2 < decoded.size() && decoded[at + 1] == '\xBF' &&
        (decoded[at + 2] == '\xBE' || decoded[at + 2] == '\xBF')) {
      escaped += decoded[at + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
      at += 3;
      continue;
    }
    const size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    escaped.append(decoded, at, bytes);
    at += bytes;
  }
  // The units of what is written; the characters of what is shown.
  size_t units;
  size_t shown = 0;
  size_t unused;
  Count(escaped, &units, &unused);
  if (measured)
    Count(decoded, &unused, &shown);
  return Cell_T{&escaped, units, shown};
}
