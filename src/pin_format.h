// PinFormat_T: the pin table (--format pins), for data tools.
//
//   request,part,pin,net
//   5,U1,1,N1
//   6,U1,1,N1
//
// One table for the whole run: its header line once, when the first
// request is reached (a run that reaches none writes nothing), then one
// line for each pin a request shows, whose first field is the request's
// line number: a "#list" table its rows' pins, in each row the cells'
// ports column by column (a cell's ports in order), then the pairs, each
// with the row's net; "#all_list" every port of every module, modules in
// name order and each one's ports in port order, with no entries and no
// cut-off mark. Names are written as CSV fields (see line_buffer.h).

#ifndef TAVRIN_PIN_FORMAT_H_
#define TAVRIN_PIN_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "line_buffer.h"
#include "request_writer.h"

class PinFormat_T : public RequestWriter_T {
 public:
  void BeginRequest(const Request_T& request, TextSink_T* out) override;
  void TableHeader(const Table_T& table, TextSink_T* out) override;
  void TableRow(const Table_T& table, TextSink_T* out) override;
  void Listing(NetlistIndex_T* index, int32_t mostEntries, bool utf8, TextSink_T* out) override;

 private:
  // A net as a pin line writes it: its text, and whether it is known to
  // need no quotes (then `length` is its length).
  struct Net_T {
    const char* text;
    size_t length;
    bool plain;
  };

  // The one writer of pin lines: "request,part,pin,net" appended to `out`,
  // the part field formatted once for a run of lines of one part.
  void AddLine(const mod_T* part, const node_T* pin, const Net_T& net, LineBuffer_T* out);

  bool begun = false;            // the header is written
  char requestField[16];         // the request's field and its comma
  size_t requestLength = 0;
  LineBuffer_T lines;
  std::vector<int32_t> cellsInOrder;  // scratch of a table row
  LineBuffer_T partField;       // the field of `lastPart`
  const mod_T* lastPart = nullptr;
};

#endif  // TAVRIN_PIN_FORMAT_H_
