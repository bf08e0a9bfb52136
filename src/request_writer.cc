/*
 * Maps a run's Format to new writer objects, which callers own and use through the base interfaces
 * alone. Nothing is kept between calls, so two calls never share a writer's state.
 */
#include "request_writer.h"

#include "change_csv.h"
#include "change_xlsx.h"
#include "list_format.h"
#include "pin_format.h"
#include "xlsx_format.h"

namespace {

// Finish() is inherited, so ending a silent run clears the error text and reports success.
class SilentWriter_T : public RequestWriter_T {
 public:
  void BeginRequest(const Request_T&, TextSink_T*) override {}
  void TableHeader(const Table_T&, TextSink_T*) override {}
  void TableRow(const Table_T&, TextSink_T*) override {}
  void Listing(NetlistIndex_T*, int32_t, bool, TextSink_T*) override {}
};

}  // namespace

std::unique_ptr<RequestWriter_T> MakeRequestWriter(Format format,
                                                   const WriterContext_T& context) {
  switch (format) {
    case Format::kPins:
      return std::unique_ptr<RequestWriter_T>(new PinFormat_T());
    case Format::kXlsx:
      return std::unique_ptr<RequestWriter_T>(new XlsxFormat_T(context));
    case Format::kList:
      // Leaves the switch for the return below it, which also gives a value outside the
      // enumerators a writer.
      break;
  }
  return std::unique_ptr<RequestWriter_T>(new ListFormat_T());
}

std::unique_ptr<RequestWriter_T> MakeSilentWriter() {
  return std::unique_ptr<RequestWriter_T>(new SilentWriter_T());
}

std::unique_ptr<ChangeWriter_T> MakeChangeWriter(Format format, const WriterContext_T& context) {
  // Only the workbook uses `context`; kPins and kList ignore it.
  if (format == Format::kXlsx)
    return std::unique_ptr<ChangeWriter_T>(new ChangeXlsx_T(context.files, context.outPath));
  // The connection list and the pin table give the same CSV change list.
  return std::unique_ptr<ChangeWriter_T>(new ChangeCsv_T());
}
