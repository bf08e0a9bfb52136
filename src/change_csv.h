// ChangeCsv_T: the change list as CSV, whether the format is the connection
// list or the pin table.
//
//   change,part,pin,old_net,new_net
//   renamed,,,A,B
//   added,U9,1,,B
//
// The header line, then a line per row. Names are written as CSV fields
// (see line_buffer.h), as the pin table writes them; an empty field is
// nothing between its commas.

#ifndef TAVRIN_CHANGE_CSV_H_
#define TAVRIN_CHANGE_CSV_H_

#include "change_writer.h"
#include "line_buffer.h"

class ChangeCsv_T : public ChangeWriter_T {
 public:
  void Begin(const ChangeReadings_T& readings, TextSink_T* out) override;
  void Add(const Change_T& change, TextSink_T* out) override;
  bool Finish(TextSink_T* out, std::string* error) override;

 private:
  LineBuffer_T lines;  // gathered into pieces before they go out
};

#endif  // TAVRIN_CHANGE_CSV_H_
