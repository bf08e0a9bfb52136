// XlsxFormat_T: the workbook (--format xlsx), for spreadsheets.
//
// A workbook (Workbook_T) of one worksheet for each request, in the order
// of the requests, named "list N" or "all_list N" after the request's line
// N, whose rows are the lines the connection list writes for it; then a
// last worksheet "pins" holding the pin table (its header row alone when
// the run reached no request). Every cell is text (see WorkbookSheet_T). A
// sheet that would pass a worksheet's limits fails the run.

#ifndef TAVRIN_XLSX_FORMAT_H_
#define TAVRIN_XLSX_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "line_buffer.h"
#include "list_format.h"
#include "pin_format.h"
#include "request_writer.h"
#include "workbook.h"
#include "workbook_sheet.h"

class XlsxFormat_T : public RequestWriter_T {
 public:
  explicit XlsxFormat_T(const WriterContext_T& context);

  void BeginRequest(const Request_T& request, TextSink_T* out) override;
  void TableHeader(const Table_T& table, TextSink_T* out) override;
  void TableRow(const Table_T& table, TextSink_T* out) override;
  void Listing(NetlistIndex_T* index, int32_t mostEntries, bool utf8, TextSink_T* out) override;
  bool Finish(TextSink_T* out, std::string* error) override;

 private:
  // Text gathered into lines, each handed to a sheet as it is complete.
  class Lines_T : public TextSink_T {
   public:
    explicit Lines_T(XlsxFormat_T* format) : owner(format) {}
    void Put(const char* text) override { PutBytes(text, strlen(text)); }
    void PutBytes(const char* data, size_t length) override;
    // Hands on what is left; the next text begins a new sheet's lines.
    void End();
    WorkbookSheet_T* sheet = nullptr;  // where complete lines go

   private:
    XlsxFormat_T* owner;
    std::string partial;  // the last line, until its LF
  };

  // The text of the pin table, kept for the last sheet.
  class PinText_T : public TextSink_T {
   public:
    void Put(const char* text) override { lines.Add(text); }
    void PutBytes(const char* data, size_t length) override { lines.Add(data, length); }
    LineBuffer_T lines;
  };

  void AddLine(WorkbookSheet_T* sheet, const char* line, size_t length);

  Workbook_T book;
  ListFormat_T list;
  PinFormat_T pins;
  Lines_T requestLines;
  PinText_T pinText;
  bool utf8 = false;  // the requests' names are read as UTF-8
};

#endif  // TAVRIN_XLSX_FORMAT_H_
