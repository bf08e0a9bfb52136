// ListFormat_T: the connection list (--format list, the default).
//
// A "#list" table is a "#netname" header line naming the columns' modules,
// then a line per row: the net, each column's cell (its ports joined with
// "|"), then the pairs of the members without a column. "#all_list" is the
// module listing (ModuleListing_T). Names are written as CSV fields (see
// line_buffer.h).

#ifndef TAVRIN_LIST_FORMAT_H_
#define TAVRIN_LIST_FORMAT_H_

#include <cstdint>

#include "line_buffer.h"
#include "request_writer.h"

class ListFormat_T : public RequestWriter_T {
 public:
  // Each request's text stands alone: nothing marks where one begins.
  void BeginRequest(const Request_T&, TextSink_T*) override {}
  void TableHeader(const Table_T& table, TextSink_T* out) override;
  void TableRow(const Table_T& table, TextSink_T* out) override;
  void Listing(NetlistIndex_T* index, int32_t mostEntries, bool utf8, TextSink_T* out) override;

 private:
  LineBuffer_T line;
  LineBuffer_T joined;  // scratch: a cell's ports with "|"
};

#endif  // TAVRIN_LIST_FORMAT_H_
