// The output formats: one value, chosen on the command line, that selects
// the writers of a run (MakeRequestWriter). What follows from a format is
// in its entry of one table (FormatInfo), asked for there and nowhere
// decided again.

#ifndef TAVRIN_FORMAT_H_
#define TAVRIN_FORMAT_H_

enum class Format {
  kList,  // the connection list: "#list" tables and "#all_list" listings
  kPins,  // the pin table: a request,part,pin,net line for each pin shown
  kXlsx,  // a workbook: a sheet for each request and one for the pins
};

// What a format is, beyond the writer it selects.
struct FormatInfo_T {
  Format format;
  const char* name;  // as --format takes it
  // The output is text: lines end as text lines end on the system (CR LF
  // on Windows), and --bom begins it with the byte-order mark. Otherwise
  // its bytes are written as they are and --bom only selects the reading.
  bool text;
  // What the output the one-path form names after its input ends in, in
  // place of the input's last extension (board.csv -> board.list.csv).
  const char* suffix;
};

// The entry of `format`.
const FormatInfo_T& InfoOf(Format format);

// The entry named `name`, or null.
const FormatInfo_T* FormatNamed(const char* name);

#endif  // TAVRIN_FORMAT_H_
