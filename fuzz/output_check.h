// What the fuzz targets check of a written output, whole or one request's
// part of it. Each check returns false on the first line that breaks the
// writers' promises, and the targets abort on that:
// - every line ends with LF and holds no other control byte (names are
//   cleaned of them as they are read, CR included);
// - every line splits into CSV fields: a field is either free of double
//   quotes or wholly quoted, its inner quotes doubled, so that no name
//   moves a later column;
// - a pin table is its header line once, then lines of four fields: the
//   request's line number, then part and pin, never empty, and the net (which
//   may be: a "#con" before any "#node");
// - a listing is "#module" lines, each followed by its port lines; a port
//   line holds at most the entry limit of entries, and ends with the
//   cut-off mark exactly when it reaches the limit.

#ifndef TAVRIN_FUZZ_OUTPUT_CHECK_H_
#define TAVRIN_FUZZ_OUTPUT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz_check {

const char kPinHeader[] = "request,part,pin,net\n";

// Splits the `size` bytes at `line` (without its LF) into `fields`, the
// quotes of a quoted field taken off and its doubled quotes made single.
// False when a quote stands inside a field that does not begin with one, or
// a quoted field is not closed right before a comma or the end.
inline bool SplitFields(const char* line, size_t size, std::vector<std::string>* fields) {
  fields->clear();
  size_t at = 0;
  while (true) {
    std::string field;
    if (at < size && line[at] == '"') {
      ++at;
      while (true) {
        if (at >= size)
          return false;
        if (line[at] == '"') {
          if (at + 1 < size && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      if (at < size && line[at] != ',')
        return false;
    } else {
      while (at < size && line[at] != ',') {
        if (line[at] == '"')
          return false;
        field += line[at++];
      }
    }
    fields->push_back(field);
    if (at == size)
      return true;
    ++at;  // the comma
  }
}

// Calls `check(line, size)` for every line of the `size` bytes at `text`
// (each without its LF); false when the text does not end with LF, a line
// holds a control byte, or `check` gives false.
template <typename Check>
bool EachLine(const char* text, size_t size, Check check) {
  if (size > 0 && text[size - 1] != '\n')
    return false;
  size_t start = 0;
  while (start < size) {
    const char* end = static_cast<const char*>(memchr(text + start, '\n', size - start));
    const size_t length = static_cast<size_t>(end - (text + start));
    for (size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(text[start + i]) < 0x20)
        return false;
    }
    if (!check(text + start, length))
      return false;
    start += length + 1;
  }
  return true;
}

// A connection list's lines: whole CSV lines.
inline bool ConnectionListLines(const char* text, size_t size) {
  std::vector<std::string> fields;
  return EachLine(text, size, [&fields](const char* line, size_t length) {
    return SplitFields(line, length, &fields);
  });
}

// Pin lines, "request,part,pin,net", whose request is the line number
// `line` (0: any line number).
inline bool PinTableLines(const char* text, size_t size, int32_t line) {
  std::vector<std::string> fields;
  const std::string request = std::to_string(line);
  return EachLine(text, size, [&](const char* text_line, size_t length) {
    if (!SplitFields(text_line, length, &fields) || fields.size() != 4 || fields[1].empty() ||
        fields[2].empty() || fields[0].empty() ||
        fields[0].find_first_not_of("0123456789") != std::string::npos)
      return false;
    return line == 0 || fields[0] == request;
  });
}

// Whether the `size` bytes at `text` begin with the pin table's header.
inline bool StartsWithPinHeader(const char* text, size_t size) {
  const size_t header = sizeof kPinHeader - 1;
  return size >= header && memcmp(text, kPinHeader, header) == 0;
}

// A whole pin table: its header once, then pin lines.
inline bool PinTable(const char* text, size_t size) {
  const size_t header = sizeof kPinHeader - 1;
  return StartsWithPinHeader(text, size) &&
         PinTableLines(text + header, size - header, 0);
}

// One "#all_list" request's part of a connection list, its port lines
// held to `listMax` entries (0: no limit and no mark) with `mark` (the
// cut-off mark's field, without its comma) after the last one at the
// limit. A module alone is an entry too, and may be named as the mark is:
// a last field equal to the mark is either.
inline bool ListingLines(const char* text, size_t size, int32_t listMax, const char* mark) {
  std::vector<std::string> fields;
  bool first = true;
  return EachLine(text, size, [&](const char* line, size_t length) {
    if (!SplitFields(line, length, &fields))
      return false;
    const bool module = fields.size() == 2 && fields[0] == "#module";
    if (first && !module)
      return false;
    first = false;
    if (module)
      return !fields[1].empty();
    // ",#port,PIN,NET," and the entries joined by commas: a port without
    // entries ends with its net's comma.
    if (fields.size() < 5 || !fields[0].empty() || fields[1] != "#port" || fields[2].empty())
      return false;
    size_t entries = fields.size() - 4;
    if (entries == 1 && fields[4].empty())
      entries = 0;
    for (size_t i = 4; i < 4 + entries; ++i) {
      if (fields[i].empty())
        return false;
    }
    if (listMax == 0)
      return true;
    const size_t most = static_cast<size_t>(listMax);
    const bool lastIsMark = entries > 0 && fields.back() == mark;
    return entries < most || (lastIsMark && entries - 1 == most);
  });
}

}  // namespace fuzz_check

#endif  // TAVRIN_FUZZ_OUTPUT_CHECK_H_
